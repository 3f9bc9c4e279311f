#pragma once

// The text of one log line, the same on the console and in the file:
//
//   2025-03-07T10:00:00.123456Z  INFO pelr_lib: read model rebuilt from the event log at launch
//   events_applied=0
//
// the UTC time with six fraction digits and "Z", the level right-aligned in
// five characters, the target and ": ", the message, then " name=value" per
// field, and a line break. Values are written as they are.
//
// Pure; any thread.

#include <string>

#include "base/log.h"

namespace pelr::host {

struct LogLine {
  std::string head;  // time, level and "target: "
  std::string body;  // message, fields and the line break
};

LogLine format_log_line(const base::LogRecord& record);

// The head with terminal colour codes: the time and target dimmed, the level
// in its colour (ERROR red, WARN yellow, INFO green, DEBUG blue, TRACE purple).
std::string colour_log_head(const base::LogRecord& record);

}  // namespace pelr::host
