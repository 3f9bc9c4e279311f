/*
 * Checks event names against fixed ASCII ranges, so accented letters are refused whatever the
 * locale.
 */
#include "shell/event_name.h"

#include <algorithm>

namespace pelr::shell {

bool is_valid_event_name(std::string_view name) {
  // all_of holds for an empty range, so emptiness needs its own test.
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

std::string invalid_event_name_text() {
  return "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
}

}  // namespace pelr::shell
