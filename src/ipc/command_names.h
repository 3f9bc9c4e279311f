#pragma once

// The 74 command names of the application, in match order. The front end
// calls exactly these (web/command-names.txt lists them in the same order).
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
