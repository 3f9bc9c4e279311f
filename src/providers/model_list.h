#pragma once

// The models a provider's key may use, read from the provider's model list,
// and the key check that reads that list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "providers/http_config.h"
#include "providers/key_store.h"

namespace pelr::providers {

// One model as a provider lists it; only `id` is always present.
struct ProviderModel {
  std::string id;
  std::optional<std::string> display_name;
  std::optional<std::uint32_t> context_window;
  std::optional<std::uint32_t> max_output_tokens;
  std::optional<bool> supports_tools;
  std::optional<bool> supports_image_input;
  std::optional<bool> thinking;
  std::optional<bool> embedding;

  friend bool operator==(const ProviderModel&, const ProviderModel&) = default;
};

// A record with `id` and every other field absent.
ProviderModel new_model_info(std::string_view id);

// The answer's list ("models" for Gemini, "data" for the others) read entry
// by entry; entries the provider's reader does not take are skipped, and an
// answer without the list gives nothing. Never fail.
//   gemini: kept when "supportedGenerationMethods" holds "generateContent"
//     or "streamGenerateContent" and "name" is a string; the id is the name
//     without a leading "models/".
//   openai: kept when the id contains none of "embedding", "tts", "whisper",
//     "audio", "transcribe", "dall-e", "image", "moderation", "realtime" and
//     begins with "gpt-", "chatgpt", "o1", "o3" or "o4".
//   anthropic: any string id, with "display_name".
//   fireworks: any string id, with "context_length", "supports_tools",
//     "supports_image_input", and embedding when "kind" is "EMBEDDING_MODEL".
std::vector<ProviderModel> parse_gemini_models(const json::Value& answer);
std::vector<ProviderModel> parse_openai_models(const json::Value& answer);
std::vector<ProviderModel> parse_anthropic_models(const json::Value& answer);
std::vector<ProviderModel> parse_fireworks_models(const json::Value& answer);

// `base` + "/models".
std::string models_url(std::string_view base);

// The largest model-list answer read.
inline constexpr std::size_t kMaxModelListBody = 16 * 1024 * 1024;

// One GET of the provider's model list at models_url(resolve_base_url(...))
// with the provider's key header; no retry, first page only. A failed
// request or a status outside 200-299 gives the default model alone, as
// does an answer that lists nothing usable; a success answer that cannot be
// read or is not JSON is a ToolError kOther, and so is a base address with
// a user name or password (check_base_url), to which nothing is sent.
// `provider` must be one of the four ids. Blocks the calling thread.
Result<std::vector<ProviderModel>> fetch_model_list(std::string_view provider, std::string_view key,
                                                    const HttpConfig& http = shared_http_config());

// A model as the settings screen and the routing receive it.
struct ModelInfo {
  std::string id;
  std::optional<std::string> display_name;
  std::optional<bool> supports_image_input;
  std::optional<bool> supports_tools;
  std::optional<std::uint32_t> context_window;
  std::optional<bool> embedding;
};

ModelInfo model_info_from(const ProviderModel& model);

// {"id", "displayName", "supportsImageInput", "supportsTools",
// "contextWindow", "embedding"} in this order, absent fields left out.
json::Value model_info_json(const ModelInfo& info);

// The models of `provider` for its resolved key (ProviderError kUnknownProvider
// or kMissingKey before anything is sent); a listing that fails is
// kUnreachable naming the provider and the failure.
Result<std::vector<ModelInfo>> list_models(KeyStore& key_store, std::string_view provider,
                                           const HttpConfig& http = shared_http_config());

// Checks a key before the settings store it. Thread-safe.
class KeyVerifier {
 public:
  virtual ~KeyVerifier() = default;
  virtual Result<void> verify(std::string_view provider, std::string_view key) const = 0;
};

// The key check of the program: lists the provider's models with the key.
// kUnknownProvider for a provider that is none of the four ids. The key is
// refused (kVerificationFailed with the reason) when the provider refuses it
// (401, 403, or Gemini's 400 whose error reason is API_KEY_INVALID), when it
// cannot be sent at all (a line break in it, a base address with a user name
// or password: check_base_url), or when a success answer is not a readable
// model list. A provider that cannot be reached, or answers with
// another status, does not refuse the key.
Result<void> verify_provider_key(std::string_view provider, std::string_view key,
                                 const HttpConfig& http = shared_http_config());

class ProviderKeyVerifier final : public KeyVerifier {
 public:
  Result<void> verify(std::string_view provider, std::string_view key) const override {
    return verify_provider_key(provider, key);
  }
};

}  // namespace pelr::providers
