#pragma once

// The databases' write-ahead logs at the end of the process. The process ends
// without closing its connections: the actors and the command tasks run on
// detached threads until then, so no destructor may run under them. A
// database that is never closed keeps its log at whatever size it reached,
// and the next launch reads it back and writes after it. So the host notes
// each SQLite database file it opens, and the process entry empties their
// logs just before the process ends, within a bounded time.
//
//   note_database_file(path)   start-up, for each SQLite database it opened
//   empty_database_logs(...)   the process entry, once the window is gone

#include <chrono>
#include <string>

#include "base/clock.h"

namespace pelr::host {

// Adds `path`, a SQLite database file, to those whose logs are emptied at the
// end; a path noted twice is emptied once. Any thread.
void note_database_file(std::string path);

// Copies each noted file's log into the file and empties it (a truncating
// checkpoint), on a connection of its own, trying again every few
// milliseconds while the log is in use (the launch's checkpoint still
// running, a writer, a reader), each file within its share of `budget`: when
// that share has passed, what still runs is interrupted.
// Returns within about `budget`. A log that could not be emptied stays as it
// was, nothing of it lost: the next launch empties it after its rebuild.
// Never fails and logs nothing. Any thread; meant for the end of the process,
// once the window is gone.
void empty_database_logs(std::chrono::milliseconds budget, base::Clock& clock = base::real_clock());

}  // namespace pelr::host
