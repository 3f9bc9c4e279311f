/*
 * Formats a log record as a head and a body, kept apart so that a console can swap in the coloured
 * head while the body stays the same.
 */
#include "host/log_line.h"

#include <fmt/format.h>

namespace pelr::host {

namespace {

std::string_view level_colour(base::LogLevel level) {
  switch (level) {
    case base::LogLevel::kError:
      return "\x1b[31m";
    case base::LogLevel::kWarn:
      return "\x1b[33m";
    case base::LogLevel::kInfo:
      return "\x1b[32m";
    case base::LogLevel::kDebug:
      return "\x1b[34m";
    case base::LogLevel::kTrace:
      return "\x1b[35m";
  }
  return "";
}

constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kReset = "\x1b[0m";

}  // namespace

LogLine format_log_line(const base::LogRecord& record) {
  LogLine line;
  // Padding to five turns "INFO" into " INFO" and leaves "ERROR" as it is, so the targets line up.
  line.head = fmt::format("{} {:>5} {}: ", record.time.to_rfc3339_micros(),
                          base::log_level_name(record.level), record.target);
  line.body = record.message;
  for (const base::LogField& field : record.fields) {
    line.body += ' ';
    line.body += field.name;
    line.body += '=';
    line.body += field.value;
  }
  line.body += '\n';
  return line;
}

std::string colour_log_head(const base::LogRecord& record) {
  // The width applies to the level name alone; colour codes inside the padded field would count
  // towards it and break the alignment. Resets stop one style running into the next.
  return fmt::format("{}{}{} {}{:>5}{} {}{}:{} ", kDim, record.time.to_rfc3339_micros(), kReset,
                     level_colour(record.level), base::log_level_name(record.level), kReset, kDim,
                     record.target, kReset);
}

}  // namespace pelr::host
