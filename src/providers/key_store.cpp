#include "providers/key_store.h"

#include "providers/environment.h"
#include "providers/provider_id.h"

namespace pelr::providers {

Error key_store_error(KeyStoreError kind, std::string detail) {
  std::string message = (kind == KeyStoreError::kUnavailable ? "key store unavailable: "
                                                             : "key store backend error: ") +
                        detail;
  return Error(kind, std::move(message), KeyStoreDetail{std::move(detail)});
}

Result<std::string_view> provider_key_env_var(std::string_view provider) {
  const ProviderInfo* info = find_provider(provider);
  if (info == nullptr) return fail(unknown_provider(provider));
  return info->key_env_var;
}

Result<std::string> resolve_provider_key(KeyStore& key_store, std::string_view provider) {
  auto variable = provider_key_env_var(provider);
  if (!variable) return fail(variable.error());
  auto stored = key_store.get(provider);
  if (stored && *stored) return std::move(**stored);
  if (auto value = read_env(*variable)) return std::move(*value);
  return fail(missing_key(provider, *variable));
}

Result<KeyState> provider_key_state(KeyStore& key_store, std::string_view provider) {
  auto variable = provider_key_env_var(provider);
  if (!variable) return fail(variable.error());
  auto stored = key_store.get(provider);
  if (!stored) {
    const KeyStoreDetail* detail = stored.error().payload<KeyStoreDetail>();
    return KeyUnavailable{detail != nullptr ? detail->text : stored.error().message()};
  }
  if (*stored) return KeySet{"keychain"};
  if (read_env(*variable)) return KeySet{"env"};
  return KeyNotSet{};
}

}  // namespace pelr::providers
