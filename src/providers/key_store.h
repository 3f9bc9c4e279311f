#pragma once

// Provider keys (and connector tokens) in the desktop's credential store,
// addressed by a service (the application identifier) and an account (the
// provider id, "mcp:" + a connector name, or "__probe__"), with the
// provider's environment variable as the fallback for keys.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"

namespace pelr::providers {

// Messages: kUnavailable "key store unavailable: {}", kBackend "key store
// backend error: {}". kUnavailable means the store itself could not be used;
// kBackend is every other failure (an entry that cannot be formed, a name or
// secret longer than the store allows, a secret that cannot be decoded, a
// failed write or delete). Each carries a KeyStoreDetail payload with the
// store's own description. No text ever holds a secret.
enum class KeyStoreError { kUnavailable, kBackend };

struct KeyStoreDetail {
  std::string text;
};

Error key_store_error(KeyStoreError kind, std::string detail);

// The credential store. Implementations keep no state between calls and may
// be called from several threads at once. The calls may block on the
// platform store: never call them on the GTK main thread.
class KeyStore {
 public:
  virtual ~KeyStore() = default;
  // Creates or replaces the entry.
  virtual Result<void> set(std::string_view account, std::string_view secret) = 0;
  // The stored secret; nothing (not an error) when there is no entry.
  virtual Result<std::optional<std::string>> get(std::string_view account) = 0;
  // Deletes the entry; deleting one that does not exist succeeds.
  virtual Result<void> remove(std::string_view account) = 0;
  // Whether the store can be used at all: reads "__probe__" and drops it.
  virtual Result<void> probe() = 0;
};

// Where a provider's key comes from, without the key.
struct KeySet {
  std::string_view source;  // "keychain" or "env"
};
struct KeyNotSet {};
struct KeyUnavailable {
  std::string detail;  // the store's description, without the error's lead-in
};
using KeyState = std::variant<KeySet, KeyNotSet, KeyUnavailable>;

// The key variable of a provider ("ANTHROPIC_API_KEY", ...), or
// ProviderError kUnknownProvider.
Result<std::string_view> provider_key_env_var(std::string_view provider);

// The key to call `provider` with: the stored one unchanged, else (no entry,
// or a store that failed) the provider's variable when it is set, even to
// the empty text; else ProviderError kMissingKey. An unknown provider is
// kUnknownProvider before the store is asked.
Result<std::string> resolve_provider_key(KeyStore& key_store, std::string_view provider);

// Where the key of `provider` comes from: KeySet "keychain" when stored;
// with no entry, KeySet "env" when the variable is set, else KeyNotSet; a
// store that fails gives KeyUnavailable and the variable is not read.
Result<KeyState> provider_key_state(KeyStore& key_store, std::string_view provider);

}  // namespace pelr::providers
