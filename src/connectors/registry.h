#pragma once

// The connector registry: the file "connectors.json" in the application data
// folder, read whole and written whole by every connector command. It holds
// no secret; each connector's token lives in the credential store under the
// account "mcp:" + name.
//
// Every function runs synchronously on the calling thread and may be called
// from several threads at once: writers are serialised inside this process,
// and each write goes through a temporary file of its own that is flushed and
// then renamed over the registry, so a reader (or a crash) sees the old file
// or the new one, never a mix.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/record.h"
#include "base/result.h"
#include "providers/key_store.h"

namespace pelr::connectors {

struct StoredConnector {
  std::string name;
  std::string url;  // as entered
  bool enabled = true;
  std::optional<std::string> token_header;  // as entered; none: bearer token
};

struct StoredRegistry {
  std::vector<StoredConnector> connectors;  // in the order they were added
  // Kept sorted by byte value and free of duplicates; no command reads or
  // changes it, every write keeps it.
  std::vector<std::string> disabled_required;
};

// Messages: kRead "could not read the connector registry: {}", kSave "could
// not save the connector registry: {}", kMessage the text itself, kNotFound
// "no connector named '{}'".
enum class ConnectorRegistryError { kRead, kSave, kMessage, kNotFound };

Error registry_read_error(std::string_view detail);
Error registry_save_error(std::string_view detail);
Error registry_message(std::string message);
Error connector_not_found(std::string_view name);

enum class ConnectorTokenState { kSet, kNotSet, kUnavailable };
std::string_view token_state_text(ConnectorTokenState state);  // "set", "notSet", "unavailable"

std::filesystem::path connector_registry_path(const std::filesystem::path& data_dir);

// A missing file is the empty registry (nothing is created); any other
// failure, text that is not UTF-8 or not a registry is kRead with the detail.
Result<StoredRegistry> load_connector_registry(const std::filesystem::path& data_dir);

// Creates the folder when needed and replaces the file with `registry` in
// its written layout; kSave with the system's text on failure, the old file
// then unchanged.
Result<void> save_connector_registry(const std::filesystem::path& data_dir,
                                     const StoredRegistry& registry);

// The written layout: pretty-printed, keys in declared order, no final
// newline.
std::string registry_text(const StoredRegistry& registry);

// Held by a command from its read of the registry to its write, so that two
// changes made at once both land instead of the later write undoing the
// earlier one.
std::unique_lock<std::mutex> lock_connector_registry();

std::string connector_token_account(std::string_view name);

// Whether a token is stored for `name`; a store that fails is kUnavailable.
// The secret is dropped at once.
ConnectorTokenState connector_token_status(providers::KeyStore& key_store, std::string_view name);

}  // namespace pelr::connectors

template <>
struct pelr::json::Codec<pelr::connectors::StoredConnector> {
  static const json::Record<pelr::connectors::StoredConnector>& shape();
};
template <>
struct pelr::json::Codec<pelr::connectors::StoredRegistry> {
  static const json::Record<pelr::connectors::StoredRegistry>& shape();
};
