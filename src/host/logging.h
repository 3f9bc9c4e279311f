#pragma once

// The process's log set-up: one filter and two outputs, the console (standard
// output) and the daily log file in <data folder>/logs, kept to 7 files.
//
//   init_logging(data_dir)   once, from the start-up, as soon as the folder is known
//
// The filter comes from PELLARION_LOG (see base::log_filter_from_variable: a set
// but empty value lets nothing through; an unusable one gives the defaults).
// Console lines are coloured unless NO_COLOR is set to a non-empty value; file
// lines never are. Both outputs are redacted (log_redaction.h): a desktop
// session keeps a program's standard output in its journal, so console lines
// reach the disk too. File lines go through a queue of 128,000 lines to one
// log-writer thread and are dropped when it is full; console lines are written
// by the thread that logs, each whole.
//
// If the log file cannot be opened (even after creating its folder), nothing
// is installed, not even the console: the process runs without log output.
// Once installed, the set-up stays for the life of the process.
//
// init_logging runs on one thread at a time; flush_logging from any thread.

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "base/clock.h"

namespace pelr::host {

struct LoggingOptions {
  const char* filter_variable = nullptr;  // PELLARION_LOG's value, null when unset
  const char* no_color = nullptr;         // NO_COLOR's value, null when unset
  std::FILE* console = stdout;
  base::Clock* clock = &base::real_clock();
};

// The options of this process's environment.
LoggingOptions logging_options_from_environment();

// True when logging was installed; a later call replaces the earlier set-up.
bool init_logging(const std::filesystem::path& data_dir,
                  const LoggingOptions& options = logging_options_from_environment());

// Waits, at most `timeout`, until the lines logged so far are in the log
// file; true at once when no logging is installed.
bool flush_logging(std::chrono::milliseconds timeout);

}  // namespace pelr::host
