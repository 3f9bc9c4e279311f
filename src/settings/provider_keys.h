#pragma once

// Provider keys as the settings screens see them: which providers have a key
// and where it comes from, storing a key once the provider accepts it,
// removing one, and a provider's model list.
//
// The key text never leaves the native side: nothing here returns it, logs
// it or puts it into an error text. Only the string handed to
// set_provider_key is wiped; the copies it was taken from (the request's
// argument text and its parsed arguments) are not, and live until the
// dispatcher drops them at the end of the call.
//
// Thread-safe; the calls block on the credential store, the provider's HTTP
// API and the actors. Never call them on the GTK main thread.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "host/app_state.h"
#include "providers/key_store.h"

namespace pelr::settings {

// One provider's key state, for every provider in the fixed order anthropic,
// gemini, openai, fireworks. Every call asks the store again.
struct ProviderKeyState {
  std::string_view provider;
  providers::KeyState status;
};
std::vector<ProviderKeyState> list_provider_key_states(providers::KeyStore& key_store);

// [{"provider":"openai","status":{"status":"notSet"}}, ...]; a set key is
// {"status":"set","source":"keychain"|"env"}, an unusable store
// {"status":"unavailable","detail":text}.
std::string provider_key_states_json(const std::vector<ProviderKeyState>& states);

// In this order, the first failure ending it: the provider must be one of the
// four ids (the unknown-provider text); the verifier must accept `key` as it
// stands, untrimmed (its ProviderError text, in which the HTTP layer has
// already replaced any quotation of the key; nothing stored); the store
// replaces the provider's key (the store's error text). Then, when the
// settings hold no general provider selection or cannot be read, records
// {provider, ""} as that selection; that step's own failure is dropped: the
// key stays stored and the call succeeds. `key` is wiped before returning,
// whatever the outcome.
Result<void> set_provider_key(const host::AppState& state, std::string_view provider,
                              std::string& key);

// Removes the provider's stored key (a provider without one succeeds). The
// selections stay; a key in the provider's environment variable stays in use.
Result<void> delete_provider_key(providers::KeyStore& key_store, std::string_view provider);

// The provider's models for its resolved key, as JSON
// [{"id",...,"displayName","supportsImageInput","supportsTools","contextWindow",
// "embedding"}], unknown attributes left out, in the provider's order.
Result<std::string> list_provider_models(providers::KeyStore& key_store, std::string_view provider);

}  // namespace pelr::settings
