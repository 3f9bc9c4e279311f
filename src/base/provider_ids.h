#pragma once

// The ids of the four model providers, which the settings decisions check
// and the provider clients are built for, and the one text that refuses any
// other id. Pure; any thread.

#include <array>
#include <string>
#include <string_view>

namespace pelr::base {

// The provider ids, in this order.
inline constexpr std::array<std::string_view, 4> kProviderIds = {"anthropic", "gemini", "openai",
                                                                 "fireworks"};

// "unknown provider `{text}` — expected one of: anthropic, gemini, openai,
// fireworks", the rejected text unchanged (nothing between the backticks for
// an empty text).
std::string unknown_provider_text(std::string_view text);

}  // namespace pelr::base
