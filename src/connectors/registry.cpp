/*
 * Loads and saves the connector list as one JSON document, and maps a connector's name to the
 * key-store account of its token. The two Codec shapes at the end describe the document for both
 * reading and writing, so they fix its keys. Loading and saving do not take the registry lock
 * themselves: a command that changes something must take it first, then load, edit and save while
 * still holding it.
 */
#include "connectors/registry.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/input_excerpt.h"
#include "base/json/reader.h"
#include "base/replace_file.h"
#include "base/unicode.h"

namespace pelr::connectors {

namespace {

std::string system_text(int error) {
  return std::generic_category().message(error);
}

}  // namespace

Error registry_read_error(std::string_view detail) {
  return Error(ConnectorRegistryError::kRead,
               fmt::format("could not read the connector registry: {}", detail));
}

Error registry_save_error(std::string_view detail) {
  return Error(ConnectorRegistryError::kSave,
               fmt::format("could not save the connector registry: {}", detail));
}

Error registry_message(std::string message) {
  return Error(ConnectorRegistryError::kMessage, std::move(message));
}

Error connector_not_found(std::string_view name) {
  return Error(ConnectorRegistryError::kNotFound,
               fmt::format("no connector named '{}'", base::input_excerpt(name)));
}

// The switch names each state and has no default, so a compiler can point out a state added later.
// kUnavailable and a value outside the enum both reach the last return.
std::string_view token_state_text(ConnectorTokenState state) {
  switch (state) {
    case ConnectorTokenState::kSet:
      return "set";
    case ConnectorTokenState::kNotSet:
      return "notSet";
    case ConnectorTokenState::kUnavailable:
      break;
  }
  return "unavailable";
}

std::filesystem::path connector_registry_path(const std::filesystem::path& data_dir) {
  return data_dir / "connectors.json";
}

Result<StoredRegistry> load_connector_registry(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = connector_registry_path(data_dir);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only an absent file may pass for an empty registry. If a permission error did too, the next
    // save would replace the stored connectors with an almost empty list.
    if (errno == ENOENT) return StoredRegistry{};
    return fail(registry_read_error(system_text(errno)));
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt the read before any byte arrives; that is no failure, so the same
    // read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved before close, which may overwrite errno and so change the reported reason.
      int error = errno;
      ::close(fd);
      return fail(registry_read_error(system_text(error)));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // Checked once over the whole text and not per block, because a block of 8192 bytes may end in
  // the middle of a multi-byte character.
  if (!base::is_valid_utf8(text)) {
    return fail(registry_read_error("stream did not contain valid UTF-8"));
  }
  auto registry = json::read_text<StoredRegistry>(text);
  if (!registry) return fail(registry_read_error(registry.error().message()));
  auto& names = registry->disabled_required;
  // Sorting must come first, since unique drops only equal neighbours: "b", "a", "b" becomes "a",
  // "b", "b" and then "a", "b".
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return std::move(*registry);
}

std::string registry_text(const StoredRegistry& registry) {
  return json::write(registry, json::Style::kPretty);
}

Result<void> save_connector_registry(const std::filesystem::path& data_dir,
                                     const StoredRegistry& registry) {
  std::error_code made;
  // A folder that already exists is not an error here, so later saves pass through unchanged.
  std::filesystem::create_directories(data_dir, made);
  if (made) return fail(registry_save_error(made.message()));

  const std::string text = registry_text(registry);
  auto replaced = base::replace_file(connector_registry_path(data_dir), text, 0600, true);
  if (!replaced) return fail(registry_save_error(replaced.error().reason()));
  return {};
}

// The function-local static gives the process one mutex, created on first use. The caller must
// keep the returned lock in a variable, as a discarded one unlocks at once, and must not call
// again on the same thread while holding it, because the mutex is not recursive.
std::unique_lock<std::mutex> lock_connector_registry() {
  static std::mutex registry_mutex;
  return std::unique_lock(registry_mutex);
}

std::string connector_token_account(std::string_view name) {
  return fmt::format("mcp:{}", name);
}

ConnectorTokenState connector_token_status(providers::KeyStore& key_store, std::string_view name) {
  // Two layers are told apart: the outer result says whether the store answered, the inner
  // optional whether it holds an entry. An entry with an empty string still counts as kSet.
  auto secret = key_store.get(connector_token_account(name));
  if (!secret) return ConnectorTokenState::kUnavailable;
  return secret->has_value() ? ConnectorTokenState::kSet : ConnectorTokenState::kNotSet;
}

}  // namespace pelr::connectors

const pelr::json::Record<pelr::connectors::StoredConnector>&
pelr::json::Codec<pelr::connectors::StoredConnector>::shape() {
  using pelr::connectors::StoredConnector;
  // Built once and shared by later calls. An entry without "enabled" reads as enabled, while name
  // and url have no fallback.
  static const json::Record<StoredConnector> r{
      "StoredConnector", json::field("name", &StoredConnector::name),
      json::field("url", &StoredConnector::url),
      json::field_or("enabled", &StoredConnector::enabled, true),
      json::field("token_header", &StoredConnector::token_header)};
  return r;
}

const pelr::json::Record<pelr::connectors::StoredRegistry>&
pelr::json::Codec<pelr::connectors::StoredRegistry>::shape() {
  using pelr::connectors::StoredConnector;
  using pelr::connectors::StoredRegistry;
  // Both lists have an empty fallback, so a file holding just an empty object reads as an empty
  // registry.
  static const json::Record<StoredRegistry> r{
      "StoredRegistry",
      json::field_or("connectors", &StoredRegistry::connectors, std::vector<StoredConnector>{}),
      json::field_or("disabled_required", &StoredRegistry::disabled_required,
                     std::vector<std::string>{})};
  return r;
}
