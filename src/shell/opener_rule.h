#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelr::shell {

// Whether the opener may hand `url` to the desktop's default handler: only
// http and https addresses with a host, and mailto addresses. File paths,
// "file:", "tel:", "javascript:", custom schemes and anything unparsable are
// refused. Returns the refusal text, or nothing when the address may open.
[[nodiscard]] std::optional<std::string> opener_refusal(std::string_view url);

}  // namespace pelr::shell
