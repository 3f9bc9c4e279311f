/*
 * Carries out the connector commands on two stores: the registry file, which holds names,
 * addresses and switches, and the key store, which holds tokens under an account derived from the
 * name. Changes to the file follow one pattern: take the registry lock, load, change the list in
 * memory, save. Tokens are never written to the file, so adding and removing a connector touch
 * both stores, and the order of the two steps decides what a failure leaves behind.
 */
#include "connectors/connector_commands.h"

#include <fmt/format.h>

#include "base/input_excerpt.h"
#include "base/json/writer.h"
#include "base/unicode.h"
#include "connectors/rules.h"

namespace pelr::connectors {

namespace {

Error store_failure(const Error& error) {
  // Only the message of the key store's error is carried over; callers see the same kind of error
  // as for a registry that could not be saved.
  return registry_save_error(error.message());
}

}  // namespace

std::string connectors_json(const std::vector<Connector>& connectors) {
  json::Writer w;
  w.begin_array();
  for (const Connector& c : connectors) {
    w.begin_object();
    w.key("name");
    w.string(c.name);
    w.key("url");
    w.string(c.url);
    w.key("enabled");
    w.boolean(c.enabled);
    w.key("tokenHeader");
    if (c.token_header) {
      w.string(*c.token_header);
    } else {
      w.null();
    }
    w.key("origin");
    w.string("added");
    w.key("token");
    // This is a text for the token's state. Connector has no field for the token itself, so it
    // cannot end up in this JSON.
    w.string(token_state_text(c.token));
    w.end_object();
  }
  w.end_array();
  return w.take();
}

Result<std::vector<Connector>> list_connectors(const std::filesystem::path& data_dir,
                                               providers::KeyStore& key_store) {
  auto registry = load_connector_registry(data_dir);
  if (!registry) return fail(std::move(registry.error()));
  std::vector<Connector> out;
  out.reserve(registry->connectors.size());
  for (StoredConnector& stored : registry->connectors) {
    // The status must be read before the next statement moves stored.name away.
    ConnectorTokenState token = connector_token_status(key_store, stored.name);
    out.push_back(Connector{std::move(stored.name), std::move(stored.url), stored.enabled,
                            std::move(stored.token_header), token});
  }
  return out;
}

Result<void> add_connector(const std::filesystem::path& data_dir, providers::KeyStore& key_store,
                           std::string_view name, std::string_view url,
                           std::optional<std::string_view> token_header) {
  // The trimmed name is the one checked, compared and stored: " notes " is added as "notes". The
  // other commands compare the name exactly as given.
  const std::string_view trimmed = base::trim_white_space(name);
  if (trimmed.empty()) return fail(registry_message("a connector needs a name"));
  if (trimmed.find(':') != std::string_view::npos || trimmed.find("__") != std::string_view::npos) {
    return fail(registry_message(
        "a connector name cannot contain ':' or '__' — both are separators, in the keychain "
        "account and in the tool name"));
  }
  // The address check yields a refusal text when it fails and nothing when the address is
  // accepted, so a value here means stop.
  if (auto refused = validate_connector_url(url)) return fail(registry_message(*refused));
  std::optional<std::string> header;
  if (token_header && !base::trim_white_space(*token_header).empty()) {
    auto checked = validate_token_header(*token_header);
    if (!checked) return fail(std::move(checked.error()));
    header = std::string(*token_header);
  }

  // Held from the load to the save. Otherwise two commands could both load the old list, and the
  // later save would drop the other's change. The checks above need no registry and run without
  // the lock.
  auto lock = lock_connector_registry();
  auto registry = load_connector_registry(data_dir);
  if (!registry) return fail(std::move(registry.error()));
  // This check has to come before the token deletion below: a refused duplicate must not cost the
  // existing connector its token.
  for (const StoredConnector& stored : registry->connectors) {
    if (stored.name == trimmed) {
      return fail(registry_message(
          fmt::format("there is already a connector named '{}'", base::input_excerpt(trimmed))));
    }
  }
  // A token left under this name (its connector's removal could not delete
  // it) must not go to the new connector's server. Without a usable store
  // there is nothing to clear, and connectors must stay usable without one,
  // so a failure here does not stop the add.
  (void)key_store.remove(connector_token_account(trimmed));
  // The new connector goes to the end of the list, switched on, and exists only in memory until
  // the save succeeds.
  registry->connectors.push_back(
      StoredConnector{std::string(trimmed), std::string(url), true, std::move(header)});
  return save_connector_registry(data_dir, *registry);
}

Result<void> remove_connector(const std::filesystem::path& data_dir, providers::KeyStore& key_store,
                              std::string_view name) {
  {
    auto lock = lock_connector_registry();
    auto registry = load_connector_registry(data_dir);
    if (!registry) return fail(std::move(registry.error()));
    auto& list = registry->connectors;
    // erase_if may drop several entries or none; an unchanged size means the name was not
    // registered, and the file is then not rewritten.
    std::size_t before = list.size();
    std::erase_if(list, [&](const StoredConnector& c) { return c.name == name; });
    if (list.size() == before) return fail(connector_not_found(name));
    // Saving comes before the token deletion, so a failed save leaves the connector registered
    // with its token still in place.
    if (auto saved = save_connector_registry(data_dir, *registry); !saved) return saved;
  }
  // The connector is gone; a token the store cannot delete now is removed
  // when a connector of this name is added again.
  (void)key_store.remove(connector_token_account(name));
  return {};
}

Result<void> set_connector_enabled(const std::filesystem::path& data_dir, std::string_view name,
                                   bool enabled) {
  auto lock = lock_connector_registry();
  auto registry = load_connector_registry(data_dir);
  if (!registry) return fail(std::move(registry.error()));
  for (StoredConnector& stored : registry->connectors) {
    if (stored.name != name) continue;
    stored.enabled = enabled;
    // Only the first entry with this name is changed, and the result of the save becomes the
    // result of the command.
    return save_connector_registry(data_dir, *registry);
  }
  return fail(connector_not_found(name));
}

Result<void> set_connector_token(const std::filesystem::path& data_dir,
                                 providers::KeyStore& key_store, std::string_view name,
                                 std::string_view token) {
  auto registry = load_connector_registry(data_dir);
  if (!registry) return fail(std::move(registry.error()));
  bool registered = false;
  // The flag stays true once a name has matched. Refusing unknown names avoids storing a token
  // that no connector uses.
  for (const StoredConnector& stored : registry->connectors) registered |= stored.name == name;
  if (!registered) return fail(connector_not_found(name));
  if (auto stored = key_store.set(connector_token_account(name), token); !stored) {
    return fail(store_failure(stored.error()));
  }
  return {};
}

Result<void> delete_connector_token(providers::KeyStore& key_store, std::string_view name) {
  // The registry is not read, so this can also clear a token whose connector is already gone.
  // Unlike in add and remove, a key store failure is reported, since the deletion is the whole
  // task.
  if (auto removed = key_store.remove(connector_token_account(name)); !removed) {
    return fail(store_failure(removed.error()));
  }
  return {};
}

}  // namespace pelr::connectors
