#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelr::providers {

// The value of the environment variable `name`, or nothing when it is unset
// or its value is not valid UTF-8. A variable set to the empty text is
// present. Reads the process environment; safe while nobody changes it.
std::optional<std::string> read_env(std::string_view name);

}  // namespace pelr::providers
