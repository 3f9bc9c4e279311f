/*
 * Holds the fixed table of providers and builds the errors of provider and key operations. Lookups
 * hand out views of and pointers into that one constant table, so they stay valid for the whole
 * run and need no freeing. The table must match base::kProviderIds in content and order, which is
 * checked at compile time.
 */
#include "providers/provider_id.h"

#include <fmt/format.h>

#include "base/provider_ids.h"

namespace pelr::providers {
namespace {

// The host macros must expand to string literals, because each address is formed by joining
// adjacent literals. The paths differ by provider and end without a slash, so request paths such
// as "/chat/completions" can be appended directly.
constexpr ProviderInfo kProviders[] = {
    {ProviderId::kAnthropic, "anthropic", "claude-opus-4-8",
     "https://" PELR_ANTHROPIC_API_HOST "/v1", "ANTHROPIC_API_KEY"},
    {ProviderId::kGemini, "gemini", "gemini-flash-latest",
     "https://" PELR_GEMINI_API_HOST "/v1beta", "GEMINI_API_KEY"},
    {ProviderId::kOpenAi, "openai", "gpt-5-chat-latest", "https://" PELR_OPENAI_API_HOST "/v1",
     "OPENAI_API_KEY"},
    {ProviderId::kFireworks, "fireworks", "accounts/fireworks/models/kimi-k3",
     "https://" PELR_FIREWORKS_API_HOST "/inference/v1", "FIREWORKS_API_KEY"},
};

// A table that is too short fails too: reading past its end is not a constant expression, so the
// assertion can't compile. One that is too long passes the loop and is caught by the size
// comparison.
constexpr bool same_ids_in_order() {
  for (std::size_t i = 0; i < base::kProviderIds.size(); ++i) {
    if (kProviders[i].name != base::kProviderIds[i]) return false;
  }
  return std::size(kProviders) == base::kProviderIds.size();
}
static_assert(same_ids_in_order());

}  // namespace

std::span<const ProviderInfo> provider_table() {
  return kProviders;
}

const ProviderInfo* find_provider(std::string_view text) {
  // Iterating by reference matters, as the address returned must be that of the table entry and
  // not of a loop copy.
  for (const ProviderInfo& info : kProviders) {
    if (info.name == text) return &info;
  }
  return nullptr;
}

Error unknown_provider(std::string_view text) {
  return Error(ProviderError::kUnknownProvider, base::unknown_provider_text(text));
}

Error missing_key(std::string_view provider, std::string_view variable) {
  return Error(ProviderError::kMissingKey,
               fmt::format("No API key for {}. Add one in Settings → Model access, or set {}.",
                           provider, variable));
}

Error verification_failed(std::string_view detail) {
  return Error(ProviderError::kVerificationFailed,
               fmt::format("key verification failed for provider: {}", detail));
}

Error unreachable(std::string_view provider, std::string_view detail) {
  return Error(ProviderError::kUnreachable,
               fmt::format("could not reach {}: {}", provider, detail));
}

}  // namespace pelr::providers
