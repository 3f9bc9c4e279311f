#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "providers/key_store.h"
#include "providers/model_client.h"

namespace pelr::providers {

// The output-token cap every client is built with.
inline constexpr std::uint32_t kMaxOutputTokens = 8192;

// The variable that overrides `provider`'s base address: "SKEIN_" + the id
// upper-cased + "_BASE_URL" ("SKEIN_FIREWORKS_BASE_URL").
std::string base_url_variable(std::string_view provider);

// The base address of `provider`'s API: the first of `explicit_value` and
// the variable base_url_variable(provider) (unset or not UTF-8 counts as
// absent) that is not blank, trimmed of White_Space; else `default_value`.
// Every trailing "/" is removed. The text is not checked here: the HTTP layer
// refuses an unusable address when a request is sent, and check_base_url an
// address with credentials before one is built.
std::string resolve_base_url(std::string_view provider,
                             std::optional<std::string_view> explicit_value,
                             std::string_view default_value);

// Refuses a base address of `provider` that carries a user name or password
// (http::has_user_information): the transfer would send them as Basic
// authorisation, and a provider or proxy that echoes the request would put
// them into the failed turn, the chat and the log. Only an override can
// carry them, so the ToolError kOther names the variable and never the
// address: "{variable} holds an address with a user name or password, so
// nothing was sent to it; remove them from the address." Every provider
// request (model calls, model lists, key checks) is checked before it is
// built. Pure; any thread.
Result<void> check_base_url(std::string_view provider, std::string_view base_url);

// A client for `provider` with `model` (the provider's default model when
// none is given; an empty model stays empty), the key from
// resolve_provider_key, the base address from resolve_base_url, new HTTP
// settings and the 8192-token cap (Anthropic with its prompt cache on).
// Fails with ProviderError kUnknownProvider or kMissingKey. Opens no
// connection; callable from any thread.
Result<std::shared_ptr<const ModelClient>> build_provider_client(KeyStore& key_store,
                                                                 std::string_view provider,
                                                                 std::optional<std::string> model);

}  // namespace pelr::providers
