#pragma once

// What a launch on a data folder that a running program holds does instead of
// starting: it asks that program, through its window door (window_door.h), to
// bring its window forward. When no answer comes within a few seconds, the
// holder may be on its way out (its window closed, its databases still being
// closed): `take_over` is asked to wait a little for it to let go, and when
// it has, the launch goes on as the folder's holder. Otherwise it says
// `sentence` on standard error and, when a display opens, in a message
// dialog until the user closes it. It makes and writes nothing: no window of
// its own, nothing in the data folder.
//
// Returns the process's exit status: 0 when the running window came forward
// (the launch did what the user wanted: Pellarion is in front, on that
// folder), 1 when it did not and the sentence was said (the launch ended
// without showing Pellarion, as a launch that cannot start does); nothing
// when `take_over` answered true and the launch is to go on.
//
// Main thread, before GTK is set up; once per process.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace pelr::shell {

// How long a launch waits for a holder without a window to let go: quitting
// takes less than a second.
inline constexpr std::chrono::milliseconds kReleasePatience{2000};

std::optional<int> hand_over_to_running_window(
    const std::filesystem::path& folder, std::string_view sentence,
    const std::function<bool(std::chrono::milliseconds)>& take_over);

}  // namespace pelr::shell
