#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "base/durable_io.h"
#include "base/hidden_copy_records.h"
#include "base/replace_file_test_hook.h"
#include "base/uuid.h"

namespace pelr::base {

namespace {

namespace fs = std::filesystem;
using Step = ReplaceFileFailure::Step;
using Replaced = std::expected<void, ReplaceFileFailure>;

constexpr std::string_view kTemporaryPrefix = ".pellarion-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryRandomDigits = 8;
// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;
// Fresh random names tried before a crowded folder counts as a failure.
constexpr int kNameAttempts = 8;

std::unexpected<ReplaceFileFailure> failed(Step step, int error) {
  return std::unexpected(ReplaceFileFailure{step, error, {}});
}

std::unexpected<ReplaceFileFailure> refused(std::string why) {
  return std::unexpected(ReplaceFileFailure{Step::kPath, 0, std::move(why)});
}

// The file a write would reach, links followed, and what stands there now.
struct Destination {
  fs::path path;
  std::optional<mode_t> existing_mode;  // the permission bits of an existing file

  fs::path folder() const { return path.parent_path(); }
};

std::expected<Destination, ReplaceFileFailure> resolve(const fs::path& given) {
  if (given.native().find('\0') != std::string::npos) {
    return refused("the path holds a NUL character");
  }
  if (!given.is_absolute()) return refused("the path is not absolute");
  fs::path path = given;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      // Nothing there yet: the write creates it. A missing folder fails when
      // the new file is made in it.
      if (errno == ENOENT) return Destination{path, std::nullopt};
      return failed(Step::kCreate, errno);
    }
    if (!S_ISLNK(info.st_mode)) {
      // Renaming over a FIFO or a device would not write into it, as a save
      // in place does, but take its name: /dev/null itself, for root.
      if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return std::unexpected(ReplaceFileFailure{Step::kSpecialFile, 0, {}});
      }
      return Destination{path, info.st_mode & 07777};
    }
    if (links == kMaxLinks) return failed(Step::kCreate, ELOOP);
    std::error_code error;
    fs::path next = fs::read_symlink(path, error);
    if (error) return failed(Step::kCreate, error.value());
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
}

std::string temporary_name() {
  return std::string(kTemporaryPrefix) +
         Uuid::new_v4().to_string().substr(0, kTemporaryRandomDigits) +
         std::string(kTemporarySuffix);
}

// Gives the new file its permission bits, its bytes, and flushes it; 0 or
// the errno of the failed call.
int fill(int fd, const Destination& destination, std::string_view bytes, mode_t mode,
         bool exact_mode) {
  // A new file already has `mode` less the umask from its creation.
  std::optional<mode_t> wanted = exact_mode ? std::optional(mode) : destination.existing_mode;
  if (wanted && ::fchmod(fd, *wanted) != 0) return errno;
  if (int error = write_all(fd, bytes); error != 0) return error;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// The record of a hidden copy, kept while the copy may exist; none when the
// caller keeps no records.
using Record = std::optional<HiddenCopyRecord>;

// Records that the file open as `fd` is about to be named `hidden`, when the
// caller keeps records; a record that cannot be written fails as kCreate.
std::expected<Record, ReplaceFileFailure> record_copy(const fs::path& records,
                                                      const fs::path& hidden, int fd) {
  if (records.empty()) return Record();
  auto recorded = record_hidden_copy(records, hidden, fd);
  if (!recorded) return failed(Step::kCreate, recorded.error());
  return Record(std::move(*recorded));
}

#ifdef PELR_REPLACE_FILE_TEST_HOOKS
void (*pause_for_tests)() = nullptr;
#endif

// The moment a crash leaves the hidden copy behind.
void before_rename() {
#ifdef PELR_REPLACE_FILE_TEST_HOOKS
  if (pause_for_tests != nullptr) pause_for_tests();
#endif
}

Replaced through_named_temporary(const Destination& destination, std::string_view bytes,
                                 mode_t mode, bool exact_mode, const fs::path& records) {
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
    temporary = destination.folder() / temporary_name();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return failed(Step::kCreate, errno);
  // The file has its name from the start here, so only its identity can be
  // recorded, once it exists: a crash in between leaves an empty copy.
  auto record = record_copy(records, temporary, fd);
  if (!record) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(record.error()));
  }

  int error = fill(fd, destination, bytes, mode, exact_mode);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failed(Step::kWrite, error);
  }
  before_rename();
  if (::rename(temporary.c_str(), destination.path.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return failed(Step::kRename, error);
  }
  sync_folder(destination.folder());
  return {};
}

// Gives the unnamed file `fd` the destination's name: directly when nothing
// stands there, else through a short temporary name renamed over it. Between
// those two calls is the only moment the file has a name of its own; that
// name is recorded in `record` first, which the caller keeps until the
// rename is on the disk.
Replaced name_unnamed_file(int fd, const Destination& destination, const fs::path& records,
                           Record& record) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (!destination.existing_mode) {
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, destination.path.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      return {};
    }
    // Created by someone else since it was looked at: replaced like any
    // existing file.
    if (errno != EEXIST) return failed(Step::kRename, errno);
  }
  fs::path temporary;
  int error = EEXIST;
  for (int attempt = 0; error == EEXIST && attempt < kNameAttempts; ++attempt) {
    temporary = destination.folder() / temporary_name();
    auto recorded = record_copy(records, temporary, fd);
    if (!recorded) return std::unexpected(std::move(recorded.error()));
    error = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0
                ? 0
                : errno;
    if (error == 0) record = std::move(*recorded);
  }
  if (error != 0) return failed(Step::kRename, error);
  before_rename();
  if (::rename(temporary.c_str(), destination.path.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return failed(Step::kRename, error);
  }
  return {};
}

}  // namespace

std::string ReplaceFileFailure::reason() const {
  if (step == Step::kPath) return refusal;
  if (step == Step::kSpecialFile) return "it is a device, pipe, socket or other special file";
  return std::generic_category().message(error);
}

Replaced replace_file(const fs::path& target, std::string_view bytes, mode_t mode, bool exact_mode,
                      const fs::path& records) {
  auto destination = resolve(target);
  if (!destination) return std::unexpected(std::move(destination.error()));
  const int fd = ::open(destination->folder().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) {
    // EOPNOTSUPP: the file system cannot; EISDIR: a kernel that predates the flag.
    if (errno == EOPNOTSUPP || errno == EISDIR) {
      return through_named_temporary(*destination, bytes, mode, exact_mode, records);
    }
    return failed(Step::kCreate, errno);
  }
  // Until it is named, the file vanishes with the descriptor: a failure or a
  // crash up to here leaves nothing on the disk.
  Record record;
  Replaced named;
  if (int error = fill(fd, *destination, bytes, mode, exact_mode); error != 0) {
    named = failed(Step::kWrite, error);
  } else {
    named = name_unnamed_file(fd, *destination, records, record);
  }
  ::close(fd);
  if (named) sync_folder(destination->folder());
  return named;
}

Replaced replace_file_through_named_temporary(const fs::path& target, std::string_view bytes,
                                              mode_t mode, bool exact_mode,
                                              const fs::path& records) {
  auto destination = resolve(target);
  if (!destination) return std::unexpected(std::move(destination.error()));
  return through_named_temporary(*destination, bytes, mode, exact_mode, records);
}

#ifdef PELR_REPLACE_FILE_TEST_HOOKS
void set_replace_file_pause_for_tests(void (*pause)()) {
  pause_for_tests = pause;
}
#endif

bool is_replace_file_temporary(std::string_view file_name) {
  if (file_name.size() !=
          kTemporaryPrefix.size() + kTemporaryRandomDigits + kTemporarySuffix.size() ||
      !file_name.starts_with(kTemporaryPrefix) || !file_name.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::string_view digits = file_name.substr(kTemporaryPrefix.size(), kTemporaryRandomDigits);
  return std::ranges::all_of(
      digits, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace pelr::base
