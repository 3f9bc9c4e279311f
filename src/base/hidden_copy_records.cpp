#include "base/hidden_copy_records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/durable_io.h"
#include "base/replace_file.h"
#include "base/uuid.h"

namespace pelr::base {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRecordSuffix = ".record";
// A record holds three numbers and one path; anything longer is not one.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;
// Fresh random names tried before a crowded folder counts as a failure.
constexpr int kRecordNameAttempts = 8;

// A new record file, locked, that no sweep has taken from under it; the
// descriptor or the errno.
std::expected<std::pair<fs::path, int>, int> open_new_record(const fs::path& records) {
  for (int attempt = 0; attempt < kRecordNameAttempts; ++attempt) {
    fs::path path = records / (Uuid::new_v4().to_string() + std::string(kRecordSuffix));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(errno);
    }
    // A sweep that opened the empty file first removes it while it holds the
    // lock; a file with no name left is no record.
    struct stat info {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
      return std::pair{std::move(path), fd};
    }
    ::unlink(path.c_str());  // nothing there when the sweep took it
    ::close(fd);
  }
  return std::unexpected(EEXIST);
}

std::optional<std::string> read_record(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxRecordBytes) return std::nullopt;
  }
}

// What tells one file apart from every other, as statx reports it.
struct CopyIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  std::optional<long long> birth_ns;  // none where the file system keeps none

  friend bool operator==(const CopyIdentity&, const CopyIdentity&) = default;
};

constexpr unsigned kIdentityFields = STATX_TYPE | STATX_INO | STATX_BTIME;

std::optional<CopyIdentity> identity_of(const struct statx& info) {
  if ((info.stx_mask & (STATX_TYPE | STATX_INO)) != (STATX_TYPE | STATX_INO) ||
      !S_ISREG(info.stx_mode)) {
    return std::nullopt;
  }
  CopyIdentity identity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino,
                        std::nullopt};
  if ((info.stx_mask & STATX_BTIME) != 0) {
    identity.birth_ns = info.stx_btime.tv_sec * 1'000'000'000LL + info.stx_btime.tv_nsec;
  }
  return identity;
}

std::string record_text(const CopyIdentity& identity, const fs::path& hidden) {
  return std::to_string(identity.device) + " " + std::to_string(identity.inode) + " " +
         (identity.birth_ns ? std::to_string(*identity.birth_ns) : "-") + "\n" + hidden.native();
}

struct RecordedCopy {
  CopyIdentity identity;
  fs::path hidden;
};

// Reads one number of a record and the one character that must follow it.
template <class Number>
std::optional<const char*> number_then(const char* from, const char* end, Number& number,
                                       char next) {
  auto [after, error] = std::from_chars(from, end, number);
  if (error != std::errc() || after == end || *after != next) return std::nullopt;
  return after + 1;
}

// record_text's form; none for anything else (a record cut short by a crash
// before it was synced, whose copy was then never named).
std::optional<RecordedCopy> parse_record(std::string_view text) {
  RecordedCopy recorded;
  const char* end = text.data() + text.size();
  auto after_device = number_then(text.data(), end, recorded.identity.device, ' ');
  if (!after_device) return std::nullopt;
  auto at_birth = number_then(*after_device, end, recorded.identity.inode, ' ');
  if (!at_birth) return std::nullopt;
  std::optional<const char*> at_path;
  if (end - *at_birth >= 2 && (*at_birth)[0] == '-' && (*at_birth)[1] == '\n') {
    at_path = *at_birth + 2;
  } else {
    long long birth_ns = 0;
    at_path = number_then(*at_birth, end, birth_ns, '\n');
    recorded.identity.birth_ns = birth_ns;
  }
  if (!at_path) return std::nullopt;
  recorded.hidden = std::string(*at_path, end);
  if (!recorded.hidden.is_absolute()) return std::nullopt;
  return recorded;
}

// Removes the recorded copy if it is still the file that was recorded.
void remove_if_still_the_copy(const RecordedCopy& recorded) {
  const std::string name = recorded.hidden.filename();
  if (!is_replace_file_temporary(name)) return;
  const int dir = ::open(recorded.hidden.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  struct statx info {};
  if (::statx(dir, name.c_str(), AT_SYMLINK_NOFOLLOW, kIdentityFields, &info) == 0 &&
      identity_of(info) == recorded.identity) {
    ::unlinkat(dir, name.c_str(), 0);
  }
  ::close(dir);
}

}  // namespace

HiddenCopyRecord::HiddenCopyRecord(HiddenCopyRecord&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

HiddenCopyRecord& HiddenCopyRecord::operator=(HiddenCopyRecord&& other) noexcept {
  if (this != &other) {
    forget();
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void HiddenCopyRecord::forget() {
  if (fd_ < 0) return;
  const int saved = errno;
  // Removed while still locked, so no sweep reads a record being given up.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  errno = saved;
}

std::expected<HiddenCopyRecord, int> record_hidden_copy(const fs::path& records,
                                                        const fs::path& hidden, int fd) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, kIdentityFields, &info) != 0) return std::unexpected(errno);
  std::optional<CopyIdentity> identity = identity_of(info);
  if (!identity) return std::unexpected(EINVAL);
  if (::mkdir(records.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno);
  auto opened = open_new_record(records);
  if (!opened) return std::unexpected(opened.error());
  HiddenCopyRecord record(std::move(opened->first), opened->second);
  int error = write_all(record.fd_, record_text(*identity, hidden));
  if (error == 0 && ::fsync(record.fd_) != 0) error = errno;
  // The record's own name must survive a power cut as well.
  if (error == 0) error = sync_folder(records);
  if (error != 0) return std::unexpected(error);
  return record;
}

void sweep_hidden_copies(const fs::path& records) {
  std::error_code error;
  for (fs::directory_iterator entry(records, error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::path& path = entry->path();
    if (!path.filename().native().ends_with(kRecordSuffix)) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // Locked: its writer is at work. Unlinked: another sweep took it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &info) != 0 || info.st_nlink == 0 ||
        !S_ISREG(info.st_mode)) {
      ::close(fd);
      continue;
    }
    if (std::optional<std::string> text = read_record(fd)) {
      if (std::optional<RecordedCopy> recorded = parse_record(*text)) {
        remove_if_still_the_copy(*recorded);
      }
    }
    ::unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace pelr::base
