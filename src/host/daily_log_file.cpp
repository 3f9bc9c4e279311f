/*
 * Appends log bytes to a file named after the UTC date and keeps the number of such files bounded.
 * Opening reads the clock, prunes, opens the file and works out the next midnight; each write
 * compares the clock with that midnight and repeats the same steps once it is reached. The object
 * owns one descriptor, which a rollover replaces only when the new file has opened. Failures while
 * pruning go to standard error, since the log itself may not be usable then.
 */
#include "host/daily_log_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "base/utc_time.h"
#include "host/data_folder.h"

namespace pelr::host {

namespace {

// Strictly later than `time`, even at midnight itself: 2025-03-07 23:59 gives 2025-03-08 00:00,
// and 2025-03-08 00:00 gives 2025-03-09 00:00.
base::Clock::SystemTime next_utc_midnight(base::Clock::SystemTime time) {
  return std::chrono::floor<std::chrono::days>(time) + std::chrono::days(1);
}

// Appending lets a restart on the same day continue the existing file, and close-on-exec keeps the
// descriptor out of programs the process starts. On failure the result is negative and errno holds
// the reason.
int open_append(const std::filesystem::path& file) {
  int fd;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens the file of `now`'s date, creating the folder once if the first try fails.
Result<int> open_dated_file(const DailyLogFileOptions& options, base::Clock::SystemTime now) {
  const std::filesystem::path file = options.folder / DailyLogFile::file_name(options, now);
  int fd = open_append(file);
  if (fd < 0) {
    if (auto made = create_data_dir(options.folder); !made) {
      return fail(LogFileError::kOpen, made.error().message());
    }
    fd = open_append(file);
  }
  // errno here comes from the second attempt, as a failed folder creation has already returned.
  if (fd < 0) return fail(LogFileError::kOpen, std::strerror(errno));
  return fd;
}

// The age comes as seconds and nanoseconds so that files made within the same second still sort by
// age.
struct Candidate {
  std::int64_t seconds;
  std::uint32_t nanos;
  std::string name;
};

// The creation time of a regular file (its modification time where the file
// system keeps no creation time); none for anything that is not a regular file.
std::optional<Candidate> regular_file_age(const std::filesystem::path& path, std::string name) {
  struct statx info {};
  // Without following links, a symbolic link reports its own type and is turned away by the
  // regular-file test, so its target's age never counts.
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME | STATX_MTIME,
            &info) != 0 ||
      !S_ISREG(info.stx_mode)) {
    return std::nullopt;
  }
  // The mask says which fields were really filled in; a creation time that was asked for may still
  // be missing.
  const statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
  return Candidate{stamp.tv_sec, stamp.tv_nsec, std::move(name)};
}

}  // namespace

std::string DailyLogFile::file_name(const DailyLogFileOptions& options,
                                    base::Clock::SystemTime time) {
  const CivilTime civil = UtcTime::from_system(time).civil();
  return fmt::format("{}.{:04}-{:02}-{:02}.{}", options.prefix, civil.year, civil.month, civil.day,
                     options.suffix);
}

void prune_log_files(const DailyLogFileOptions& options) {
  std::error_code error;
  std::filesystem::directory_iterator entries(options.folder, error);
  if (error) {
    // A folder that does not exist yet has nothing to prune.
    if (error != std::errc::no_such_file_or_directory) {
      std::fprintf(stderr, "Error reading the log directory/files: %s\n", error.message().c_str());
    }
    return;
  }
  std::vector<Candidate> files;
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) {
      std::fprintf(stderr, "Error reading the log directory/files: %s\n", error.message().c_str());
      break;
    }
    std::string name = it->path().filename().native();
    if (!base::is_valid_utf8(name) || !name.starts_with(options.prefix) ||
        !name.ends_with(options.suffix)) {
      continue;
    }
    if (auto file = regular_file_age(it->path(), std::move(name))) files.push_back(*file);
  }
  // A limit of 0 turns pruning off, which also keeps the subtraction below from wrapping around.
  if (options.max_files == 0 || files.size() < options.max_files) return;
  std::ranges::sort(files, [](const Candidate& a, const Candidate& b) {
    return std::tie(a.seconds, a.nanos, a.name) < std::tie(b.seconds, b.nanos, b.name);
  });
  // Leaves one place for the file about to be opened: with 9 files and a limit of 7, 9 - 6 = 3 go
  // and 6 stay.
  const std::size_t excess = files.size() - (options.max_files - 1);
  for (std::size_t i = 0; i < excess; ++i) {
    const std::filesystem::path path = options.folder / files[i].name;
    if (::unlink(path.c_str()) != 0) {
      std::fprintf(stderr, "Failed to remove old log file %s: %s\n", path.c_str(),
                   std::strerror(errno));
    }
  }
}

Result<DailyLogFile> DailyLogFile::open(DailyLogFileOptions options, base::Clock& clock) {
  // One clock reading serves both the file name and the rollover time, so a midnight passing
  // during the open cannot make them disagree.
  const base::Clock::SystemTime now = clock.system_now();
  prune_log_files(options);
  Result<int> fd = open_dated_file(options, now);
  if (!fd) return std::unexpected(std::move(fd.error()));
  return DailyLogFile(std::move(options), clock, *fd, next_utc_midnight(now));
}

DailyLogFile::DailyLogFile(DailyLogFileOptions options, base::Clock& clock, int fd,
                           base::Clock::SystemTime next_rollover)
    : options_(std::move(options)), clock_(&clock), fd_(fd), next_rollover_(next_rollover) {}

// The source is left with -1, which its destructor skips; otherwise both objects would close the
// same descriptor.
DailyLogFile::DailyLogFile(DailyLogFile&& other) noexcept
    : options_(std::move(other.options_)),
      clock_(other.clock_),
      fd_(std::exchange(other.fd_, -1)),
      next_rollover_(other.next_rollover_) {}

DailyLogFile::~DailyLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> DailyLogFile::write_all(std::string_view bytes) {
  const base::Clock::SystemTime now = clock_->system_now();
  if (now >= next_rollover_) {
    // Moved forward before the open is tried, so a failed open is not repeated on every write: the
    // old file serves until the following midnight.
    next_rollover_ = next_utc_midnight(now);
    prune_log_files(options_);
    Result<int> fd = open_dated_file(options_, now);
    if (fd) {
      ::close(fd_);
      // The old descriptor is given up only once its successor exists, which leaves a usable file
      // when the open fails.
      fd_ = *fd;
    } else {
      std::fprintf(stderr, "Couldn't create writer for logs: %s\n", fd.error().message().c_str());
    }
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(LogFileError::kWrite, std::strerror(errno));
    }
    // Nothing taken and no error would otherwise repeat this loop without end.
    if (written == 0) return fail(LogFileError::kWrite, "failed to write whole buffer");
    // A write may take only part of the bytes; the next turn continues with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace pelr::host
