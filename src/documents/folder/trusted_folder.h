#pragma once

// A matter's trusted folder: the one directory through which every file of
// the matter is listed and read. The folder is opened as a directory handle
// for one use; every name is then resolved beneath that handle only
// (confined_open.h), so an absolute name, a ".." that climbs out or a link
// that leads out reaches nothing.
//
// Errors (`TrustedFolderError`), texts as the user sees them:
//   kOpenFailed           "the trusted folder could not be opened: {}" with the
//                         system's reason, "the trusted matter folder must be
//                         a directory", or our own for a path that is not
//                         UTF-8 or holds a NUL
//   kOutsideOrUnreadable  "`{}` is outside the trusted folder, or is not a
//                         readable file" with the name exactly as passed; the
//                         system's reason is dropped on purpose, so a missing
//                         file, one outside, a subfolder and a FIFO all read
//                         the same
//   kReadFailed           "reading the trusted folder failed: {}"
//
// Blocking file-system calls, made on the caller's thread. A TrustedFolder is
// used by one command at a time and closed when it goes; several may be open
// on the same directory at once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "base/unique_fd.h"
#include "documents/folder/confined_open.h"
#include "documents/folder/file_entry.h"

namespace pelr::documents {

enum class TrustedFolderError { kOpenFailed, kOutsideOrUnreadable, kReadFailed };

class TrustedFolder {
 public:
  // The path exactly as given to open_trusted_folder: not made absolute, not
  // canonicalised.
  const std::string& root() const { return root_; }
  int handle() const { return handle_.get(); }

 private:
  friend Result<TrustedFolder> open_trusted_folder(std::string_view path);
  TrustedFolder(std::string root, base::UniqueFd handle)
      : root_(std::move(root)), handle_(std::move(handle)) {}

  std::string root_;
  base::UniqueFd handle_;
};

// Opens `path` as a directory (a link to a directory counts as the
// directory). A relative path resolves against the working directory. Fails
// with kOpenFailed: missing, not a directory, no access, empty, not UTF-8 (a
// name that could never be stored), or holding a NUL byte (which the system
// call would cut short and so open another path).
Result<TrustedFolder> open_trusted_folder(std::string_view path);

// The regular files at the top of the folder, in name order (name_order.h),
// not the order the directory happens to keep. Skipped silently: names that
// are not UTF-8, entries whose metadata cannot be read, links that are broken
// or lead outside the folder, and anything that is not a regular file once
// links are followed (subfolders are not searched). A link to a file inside is listed with the
// target's size and time under the link's name. A file system that reports
// no modification time gets `clock`'s current time. Only a failure to start
// the enumeration is an error (kReadFailed).
Result<std::vector<FileEntry>> list_trusted_folder(const TrustedFolder& folder,
                                                   const base::Clock& clock = base::real_clock());

// The entry list_trusted_folder lists under exactly `name`, or none, read
// without looking at any other entry's metadata: the names are enumerated as
// the listing does, and only the one equal to `name` is examined. Errors as
// list_trusted_folder's.
Result<std::optional<FileEntry>> find_trusted_entry(const TrustedFolder& folder,
                                                    std::string_view name,
                                                    const base::Clock& clock = base::real_clock());

// A regular file opened beneath the folder, with its size at opening.
class TrustedFile {
 public:
  std::uint64_t size_bytes() const { return size_bytes_; }

  // The file's bytes from the start, at most `max_bytes` + 1 of them: a
  // result longer than `max_bytes` means the file is larger than the caller's
  // limit, without reading all of it. Fails with kOutsideOrUnreadable
  // carrying the name the file was opened by.
  Result<std::string> read(std::uint64_t max_bytes) const;

 private:
  friend Result<TrustedFile> open_trusted_file(const TrustedFolder&, std::string_view,
                                               BeneathResolver);
  TrustedFile(std::string name, base::UniqueFd fd, std::uint64_t size)
      : name_(std::move(name)), fd_(std::move(fd)), size_bytes_(size) {}

  std::string name_;
  base::UniqueFd fd_;
  std::uint64_t size_bytes_;
};

// Opens the regular file `name` (a path relative to the folder) without
// blocking, and checks its type on the opened descriptor. Every failure
// (refused name, missing, not a regular file, no access) is
// kOutsideOrUnreadable with `name` as passed. `resolver` is for tests.
Result<TrustedFile> open_trusted_file(const TrustedFolder& folder, std::string_view name,
                                      BeneathResolver resolver = BeneathResolver::kAuto);

// open_trusted_file, then read(max_bytes).
Result<std::string> read_trusted_file(const TrustedFolder& folder, std::string_view name,
                                      std::uint64_t max_bytes);

}  // namespace pelr::documents
