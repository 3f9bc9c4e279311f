#include "ipc/command_names.h"

#include <iterator>

namespace pelr::ipc {

namespace {

// The names as the front end's command client lists them (see CMakeLists.txt).
constexpr std::string_view kListed[] = {
#include "ipc/command_name_list.inc"
};
static_assert(std::size(kListed) == kCommandCount,
              "the front end lists another number of commands than kCommandCount");

constexpr std::array<std::string_view, kCommandCount> kNames = std::to_array(kListed);

}  // namespace

const std::array<std::string_view, kCommandCount>& command_names() {
  return kNames;
}

std::optional<std::size_t> find_command(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // string_view equality compares the lengths before any byte.
    if (kNames[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace pelr::ipc
