#pragma once

// What a launch on a data folder that a running program holds does instead of
// starting: it asks that program, through its window door (window_door.h), to
// bring its window forward, and when the answer does not come within a few
// seconds it says `sentence` on standard error and, when a display opens, in
// a message dialog until the user closes it. It makes and writes nothing: no
// window of its own, nothing in the data folder.
//
// Returns the process's exit status: 0 when the running window came forward
// (the launch did what the user wanted: Pellarion is in front, on that
// folder), 1 when it did not and the sentence was said (the launch ended
// without showing Pellarion, as a launch that cannot start does).
//
// Main thread, before GTK is set up; once per process.

#include <filesystem>
#include <string_view>

namespace pelr::shell {

int hand_over_to_running_window(const std::filesystem::path& folder, std::string_view sentence);

}  // namespace pelr::shell
