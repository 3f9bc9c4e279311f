#pragma once

#include <string>
#include <string_view>

namespace pelr::shell {

inline constexpr std::string_view kStartupFailureTitle = "Pellarion failed to start";

// The text of the failure dialog around `message`: the opening line, an empty
// line, the message unchanged, an empty line and the advice sentence.
std::string startup_failure_text(std::string_view message);

// Shows the error dialog with that text and one OK button, owned by no window,
// and returns when the user has closed it. Main thread only: GTK is never
// touched from another thread, so the dialog runs its own nested loop here
// while the rest of the application waits. Returns at once when there is no
// display to show it on.
void show_startup_failure_dialog(std::string_view message);

}  // namespace pelr::shell
