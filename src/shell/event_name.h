#pragma once

#include <string>
#include <string_view>

namespace pelr::shell {

// Event names are non-empty and made of ASCII letters, digits, "-", "/", ":"
// and "_" ("chat-token", "table-cell-done").
bool is_valid_event_name(std::string_view name);
std::string invalid_event_name_text();

}  // namespace pelr::shell
