#pragma once

// The connector commands on the registry file and the credential store. They
// bypass the command actor: no event is recorded and no notification sent.
// Each runs synchronously on its calling thread; changes to the file are
// serialised within the process (lock_connector_registry).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "connectors/registry.h"
#include "providers/key_store.h"

namespace pelr::connectors {

// A connector as the front end sees it. Its JSON always has all six keys,
// "tokenHeader" null when there is none; "origin" is always "added" here.
struct Connector {
  std::string name;
  std::string url;
  bool enabled = true;
  std::optional<std::string> token_header;
  ConnectorTokenState token = ConnectorTokenState::kNotSet;
};
std::string connectors_json(const std::vector<Connector>& connectors);

// In file order, each with its token state (one store read each).
Result<std::vector<Connector>> list_connectors(const std::filesystem::path& data_dir,
                                               providers::KeyStore& key_store);

// Checks in this order: the trimmed name (empty; ':' or "__"), the address,
// the header (blank means none), then the registry (read; a duplicate of the
// trimmed name). Then deletes any token left in the store under that name by
// an earlier connector, so a new server never receives another server's
// token (a store that fails does not stop the add: connectors work without
// one), appends the connector switched on, and saves.
Result<void> add_connector(const std::filesystem::path& data_dir, providers::KeyStore& key_store,
                           std::string_view name, std::string_view url,
                           std::optional<std::string_view> token_header);

// Removes every connector of exactly that name, saves, then deletes its token
// (a failure of that deletion is ignored).
Result<void> remove_connector(const std::filesystem::path& data_dir, providers::KeyStore& key_store,
                              std::string_view name);

// Rewrites the file even when the value does not change.
Result<void> set_connector_enabled(const std::filesystem::path& data_dir, std::string_view name,
                                   bool enabled);

// Stores `token` unchanged for a registered name; the file is not written.
Result<void> set_connector_token(const std::filesystem::path& data_dir,
                                 providers::KeyStore& key_store, std::string_view name,
                                 std::string_view token);

// Deletes the token of any name, registered or not; a missing one is fine.
Result<void> delete_connector_token(providers::KeyStore& key_store, std::string_view name);

}  // namespace pelr::connectors
