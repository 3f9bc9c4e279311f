#pragma once

#include <optional>
#include <string_view>

namespace pelr::providers::http {

// The standard reason phrase of a status code ("Too Many Requests" for 429),
// or nothing for a code without one (529). Taken from our own table, never
// from the wire: HTTP/2 sends no phrase at all.
std::optional<std::string_view> status_reason(int status);

}  // namespace pelr::providers::http
