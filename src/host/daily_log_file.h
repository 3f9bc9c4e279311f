#pragma once

// The daily log file: lines are appended to "<prefix>.YYYY-MM-DD.<suffix>" in
// one folder, the date being today's in UTC, and at most `max_files` such files
// are kept.
//
// Opening prunes the folder, then opens today's file for appending (created
// with mode 0600 when missing; when the open fails, the folder is created with
// its parents, mode 0700, and the open tried once more). Pruning looks at the
// regular files of the folder (not folders, not links) whose names are UTF-8
// and begin with the prefix and end with the suffix: when `max_files` or more
// exist, the oldest by creation time (the modification time where the file
// system records no creation time; the name breaks ties) are deleted until
// `max_files` - 1 remain, so that with the file being opened at most
// `max_files` exist. A file that cannot be deleted or a folder that cannot be
// read is reported on standard error and skipped.
//
// The first write at or after the next UTC midnight rolls over: it prunes and
// opens the new day's file; if that cannot be opened, standard error gets
// "Couldn't create writer for logs: {error}" and the line goes to the previous
// file. A day without writes makes no file.
//
// One writer thread at a time: the class is not synchronised.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"

namespace pelr::host {

enum class LogFileError { kOpen, kWrite };

struct DailyLogFileOptions {
  std::filesystem::path folder;
  std::string prefix = "pellarion";
  std::string suffix = "log";
  std::size_t max_files = 7;
};

class DailyLogFile {
 public:
  // Prunes and opens today's file; kOpen with the system's text when it
  // cannot be opened even after creating the folder.
  static Result<DailyLogFile> open(DailyLogFileOptions options,
                                   base::Clock& clock = base::real_clock());

  DailyLogFile(DailyLogFile&& other) noexcept;
  DailyLogFile& operator=(DailyLogFile&&) = delete;
  ~DailyLogFile();

  // Writes all of `bytes`, rolling over first when a UTC midnight has passed.
  // Interrupted writes are repeated; a write that takes nothing fails with
  // "failed to write whole buffer"; any other failure is kWrite with the
  // system's text, and what was written before it stays.
  Result<void> write_all(std::string_view bytes);

  // The name of the file for the UTC date of `time` ("pellarion.2025-03-07.log").
  static std::string file_name(const DailyLogFileOptions& options, base::Clock::SystemTime time);

 private:
  DailyLogFile(DailyLogFileOptions options, base::Clock& clock, int fd,
               base::Clock::SystemTime next_rollover);

  DailyLogFileOptions options_;
  base::Clock* clock_;
  int fd_;
  base::Clock::SystemTime next_rollover_;  // the next UTC midnight after the file's date
};

// Deletes the oldest matching files until fewer than `options.max_files` remain.
void prune_log_files(const DailyLogFileOptions& options);

}  // namespace pelr::host
