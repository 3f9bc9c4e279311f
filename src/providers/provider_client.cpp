/*
 * Chooses a provider's base address and builds the client that talks to it. build_provider_client
 * obtains the key, looks the provider up in the table, settles model and address, and then picks
 * the client class by provider id. The address may come from an environment variable, whose name
 * base_url_variable derives for both the lookup and the refusal message. Building a client doesn't
 * run check_base_url; OpenAiClient::stream does so on each call.
 */
#include "providers/provider_client.h"

#include "base/unicode.h"
#include "providers/anthropic_client.h"
#include "providers/environment.h"
#include "providers/gemini_client.h"
#include "providers/http/request_check.h"
#include "providers/http_config.h"
#include "providers/openai_client.h"
#include "providers/provider_id.h"
#include "providers/tool_error.h"

namespace pelr::providers {

std::string base_url_variable(std::string_view provider) {
  std::string variable = "SKEIN_";
  // Only ASCII a to z change, independent of the locale; other characters pass through. "openai"
  // gives "SKEIN_OPENAI_BASE_URL".
  for (char c : provider) variable += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  variable += "_BASE_URL";
  return variable;
}

std::string resolve_base_url(std::string_view provider,
                             std::optional<std::string_view> explicit_value,
                             std::string_view default_value) {
  // Owns the text that the candidate views below point into, so it has to outlive the loop.
  std::optional<std::string> from_env = read_env(base_url_variable(provider));
  std::string chosen(default_value);
  // The order of this list is the precedence. A blank candidate doesn't stop the search: with no
  // explicit value and a variable of two spaces, the default stays.
  for (const auto& candidate : {explicit_value, std::optional<std::string_view>(from_env)}) {
    if (!candidate) continue;
    std::string_view trimmed = base::trim_white_space(*candidate);
    if (!trimmed.empty()) {
      // Copies the text, since `trimmed` is only a view into the candidate.
      chosen = std::string(trimmed);
      break;
    }
  }
  while (chosen.ends_with('/')) chosen.pop_back();
  return chosen;
}

Result<void> check_base_url(std::string_view provider, std::string_view base_url) {
  // Success means only that no credentials were found; the address may still be unusable.
  if (!http::has_user_information(base_url)) return {};
  return fail(tool_error(ToolError::kOther,
                         base_url_variable(provider) +
                             " holds an address with a user name or password, so nothing was "
                             "sent to it; remove them from the address."));
}

Result<std::shared_ptr<const ModelClient>> build_provider_client(KeyStore& key_store,
                                                                 std::string_view provider,
                                                                 std::optional<std::string> model) {
  // The key is resolved before the table lookup, so its error is the one reported when both would
  // fail.
  auto key = resolve_provider_key(key_store, provider);
  if (!key) return fail(key.error());
  const ProviderInfo* info = find_provider(provider);
  // Guards the uses of `info` below, which take the default model and address from the table.
  if (info == nullptr) return fail(unknown_provider(provider));
  std::string chosen_model = model ? std::move(*model) : std::string(info->default_model);
  // No explicit value is passed, so the address comes from the variable or, failing that, the
  // table.
  std::string base_url = resolve_base_url(info->name, std::nullopt, info->default_base_url);
  HttpConfig http = new_http_config();
  switch (info->id) {
    case ProviderId::kAnthropic:
      return std::make_shared<const AnthropicClient>(std::move(*key), std::move(chosen_model),
                                                     std::move(base_url), std::move(http),
                                                     kMaxOutputTokens, true);
    case ProviderId::kGemini:
      return std::make_shared<const GeminiClient>(std::move(*key), std::move(chosen_model),
                                                  std::move(base_url), std::move(http),
                                                  kMaxOutputTokens);
    // Both ids share the client built after the switch. It is given info->name, by which
    // openai_body later chooses the name of the token-cap member.
    case ProviderId::kOpenAi:
    case ProviderId::kFireworks:
      break;
  }
  return std::make_shared<const OpenAiClient>(info->name, std::move(*key), std::move(chosen_model),
                                              std::move(base_url), std::move(http),
                                              kMaxOutputTokens);
}

}  // namespace pelr::providers
