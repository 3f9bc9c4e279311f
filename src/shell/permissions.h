#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace pelr::shell {

// How a request of the page is routed once admitted.
struct Admission {
  bool plugin = false;  // false: one of the application's own commands
  std::string group;    // for a plugin operation: "dialog", "opener", ...
  std::string command;  // for a plugin operation: "open", "open_url", ...
};

// Admits one request named `name`, made by a page that is (`from_app`) or is
// not the application's own content. Application commands pass unchecked from
// the application's own content; plugin operations ("plugin:<group>|<command>")
// pass only when the grant table holds them. Everything from any other content
// is refused. Returns the refusal text on refusal. Pure.
[[nodiscard]] std::expected<Admission, std::string> admit_request(std::string_view name,
                                                                  bool from_app);

// The refusal texts of the admission and routing steps.
std::string not_allowed_text(std::string_view name);        // no grant covers it
std::string plugin_not_found_text(std::string_view group);  // granted, no such plugin
std::string command_not_found_text(std::string_view name);  // no handler knows the name

}  // namespace pelr::shell
