#pragma once

// The writer in front of the daily log file: every line reaches the file
// redacted (log_redaction.h), so no path of a client document and no address
// path or query is stored on disk.
//
// Used by the one log-writer thread only.

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "host/daily_log_file.h"

namespace pelr::host {

class RedactingWriter {
 public:
  explicit RedactingWriter(DailyLogFile file) : file_(std::move(file)) {}

  // Redacts `bytes` (invalid UTF-8 becoming U+FFFD) and writes the result
  // whole. Returns the length of `bytes`, however long the redacted text is,
  // or the file's error.
  Result<std::size_t> write(std::string_view bytes);

  // Nothing to do for no bytes; otherwise one write.
  Result<void> write_all(std::string_view bytes);

 private:
  DailyLogFile file_;
};

}  // namespace pelr::host
