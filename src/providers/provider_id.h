#pragma once

// The four model providers, named everywhere by a fixed lower-case id, and
// the error of provider, key and client operations.

#include <span>
#include <string_view>

#include "base/error.h"

namespace pelr::providers {

enum class ProviderId { kAnthropic, kGemini, kOpenAi, kFireworks };

struct ProviderInfo {
  ProviderId id;
  std::string_view name;              // "anthropic", "gemini", "openai", "fireworks"
  std::string_view default_model;     // used when a caller names no model
  std::string_view default_base_url;  // https://<the provider's API host><path>, no trailing "/"
  std::string_view key_env_var;       // "ANTHROPIC_API_KEY", ...
};

// The four providers, always in this order: anthropic, gemini, openai, fireworks.
std::span<const ProviderInfo> provider_table();

// The provider whose id is exactly `text` (byte for byte: "Anthropic" and
// " openai" are no providers), or null.
const ProviderInfo* find_provider(std::string_view text);

// Messages, in variant order:
//   kUnknownProvider     base::unknown_provider_text of the text
//   kMissingKey          "No API key for {}. Add one in Settings → Model access, or set {}."
//   kVerificationFailed  "key verification failed for provider: {}"
//   kUnreachable         "could not reach {}: {}"
enum class ProviderError { kUnknownProvider, kMissingKey, kVerificationFailed, kUnreachable };

Error unknown_provider(std::string_view text);
Error missing_key(std::string_view provider, std::string_view variable);
Error verification_failed(std::string_view detail);
Error unreachable(std::string_view provider, std::string_view detail);

}  // namespace pelr::providers
