/*
 * Turns key store answers into what the settings screens show and applies their key changes. A
 * read asks the store about each provider in the table and encodes the resulting states as JSON.
 * Storing a key is a chain in which each step needs the one before: known provider, accepted key,
 * stored key, then perhaps a first provider selection. The functions keep nothing between calls;
 * the store and the application state are borrowed from the caller.
 */
#include "settings/provider_keys.h"

#include <string.h>

#include "base/json/writer.h"
#include "domain/overloaded.h"
#include "providers/model_list.h"
#include "providers/provider_id.h"
#include "settings/deployment_settings.h"

namespace pelr::settings {

namespace {

// Wipes a secret's bytes where the compiler may not drop the writes.
void wipe(std::string& secret) {
  // Must come before clear(): the length is taken from size(), which clear() sets to zero, and
  // then no byte would be overwritten.
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

void write_key_status(json::Writer& w, const providers::KeyState& status) {
  w.begin_object();
  w.key("status");
  // One lambda for each alternative of KeyState, so a new alternative does not compile until it
  // has a status text here.
  std::visit(domain::overloaded{[&](const providers::KeySet& set) {
                                  w.string("set");
                                  w.key("source");
                                  w.string(set.source);
                                },
                                [&](const providers::KeyNotSet&) { w.string("notSet"); },
                                [&](const providers::KeyUnavailable& unavailable) {
                                  w.string("unavailable");
                                  w.key("detail");
                                  w.string(unavailable.detail);
                                }},
             status);
  w.end_object();
}

}  // namespace

std::vector<ProviderKeyState> list_provider_key_states(providers::KeyStore& key_store) {
  std::vector<ProviderKeyState> states;
  for (const providers::ProviderInfo& provider : providers::provider_table()) {
    Result<providers::KeyState> status = providers::provider_key_state(key_store, provider.name);
    // The ids come from the table, so the lookup cannot refuse them.
    states.push_back({provider.name, status ? *status : providers::KeyNotSet{}});
  }
  return states;
}

std::string provider_key_states_json(const std::vector<ProviderKeyState>& states) {
  json::Writer w;
  w.begin_array();
  for (const ProviderKeyState& state : states) {
    w.begin_object();
    w.key("provider");
    w.string(state.provider);
    w.key("status");
    write_key_status(w, state.status);
    w.end_object();
  }
  w.end_array();
  return w.take();
}

Result<void> set_provider_key(const host::AppState& state, std::string_view provider,
                              std::string& key) {
  // The destructor runs on every return below, after the verifier and the store have used the key.
  // It holds a reference, so the caller's own string is what ends up empty.
  struct WipeOnExit {
    std::string& secret;
    ~WipeOnExit() { wipe(secret); }
  } wipe_on_exit{key};

  // Checked first, so an unknown id is refused before the verifier or the store sees the key.
  if (auto known = providers::provider_key_env_var(provider); !known) return fail(known.error());
  if (auto verified = state.key_verifier->verify(provider, key); !verified) {
    return fail(std::move(verified.error()));
  }
  if (auto stored = state.key_store->set(provider, key); !stored) return fail(stored.error());

  Result<domain::settings::DeploymentSettings> settings = read_deployment_settings(state);
  // With no general selection, storing a key for openai records {"openai", ""}. A later key for
  // gemini then finds a selection and leaves it alone.
  if (!settings || !settings->general) {
    // The first key names the provider to use until the user chooses one;
    // the key is stored whatever becomes of this.
    static_cast<void>(update_settings(
        state, domain::settings::ProviderSelectionChanged{{std::string(provider), ""}}));
  }
  return {};
}

Result<void> delete_provider_key(providers::KeyStore& key_store, std::string_view provider) {
  // An unknown id gets an error here; without this check it would go on to the store's remove.
  if (auto known = providers::provider_key_env_var(provider); !known) return fail(known.error());
  return key_store.remove(provider);
}

Result<std::string> list_provider_models(providers::KeyStore& key_store,
                                         std::string_view provider) {
  Result<std::vector<providers::ModelInfo>> models = providers::list_models(key_store, provider);
  if (!models) return fail(models.error());
  json::Writer w;
  w.begin_array();
  for (const providers::ModelInfo& model : *models) w.value(providers::model_info_json(model));
  w.end_array();
  return w.take();
}

}  // namespace pelr::settings
