#include "shell/permissions.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace pelr::shell {

namespace {

// The plugin operations granted to the window "main" for the application's own
// content. Process exit, opening a local path and every operation not listed
// (window and webview changes among them) are refused.
constexpr std::array<std::string_view, 15> kGrants{
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    "plugin:process|restart",
    "plugin:resources|close",
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|download_and_install",
    "plugin:updater|install",
};

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

std::string not_allowed_text(std::string_view name) {
  return fmt::format("Command {} not allowed by ACL", name);
}

std::string plugin_not_found_text(std::string_view group) {
  return fmt::format("plugin {} not found", group);
}

std::string command_not_found_text(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

std::expected<Admission, std::string> admit_request(std::string_view name, bool from_app) {
  if (!from_app) return std::unexpected(not_allowed_text(name));
  if (!name.starts_with(kPluginPrefix)) return Admission{};
  const std::string_view rest = name.substr(kPluginPrefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos || std::ranges::find(kGrants, name) == kGrants.end()) {
    return std::unexpected(not_allowed_text(name));
  }
  return Admission{true, std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

}  // namespace pelr::shell
