#pragma once

// The application's set-up at launch, up to a running AppState:
//
//   1. resolve the data folder ($XDG_DATA_HOME/<identifier>); if it resolves,
//      set up logging in it (logging.h)
//   2. create it (mode 0700) and form the read-model URL; a failure is "failed
//      to resolve database path: {error}" ("unknown path" when the folder does
//      not resolve, else the system's text)
//   3. derive the event database's URL from it
//   4. run the start-up sequence (startup.h); its error text is passed on unchanged
//
// On failure the ERROR line "Pellarion failed to start" (target "pelr_lib",
// field `error` = the text) is logged and the log file flushed (for at most a
// second) before the text is returned: the caller shows it and ends the process.
//
// A `progress`, when given, hears how far the start-up sequence has come
// (startup.h), and is abandoned on any failure, the data folder's included.
//
// Runs once per launch, on a thread of its own, before any command but the
// few early reads (startup_progress.h) is served; blocks until done.

#include <expected>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "host/startup.h"

namespace pelr::host {

std::expected<Started, std::string> set_up_application(std::string_view identifier,
                                                       StartupProgress* progress = nullptr,
                                                       base::Clock& clock = base::real_clock());

// Logs the failure of the launch and waits (at most a second) for the line to
// reach the log file.
void log_startup_failure(std::string_view message);

}  // namespace pelr::host
