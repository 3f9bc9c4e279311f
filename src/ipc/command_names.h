#pragma once

// The 74 command names of the application, in match order. The list is the
// front end's (web/src/lib/ipc/command-names.ts): the build makes this one
// from it, so the page calls exactly these.
//
// Pure; any thread.

#include <array>
#include <optional>
#include <string_view>

namespace pelr::ipc {

inline constexpr std::size_t kCommandCount = 74;

const std::array<std::string_view, kCommandCount>& command_names();

// The position of `name` in command_names(): byte-exact (no case folding, no
// trimming), names of another length skipped without comparing bytes.
std::optional<std::size_t> find_command(std::string_view name);

}  // namespace pelr::ipc
