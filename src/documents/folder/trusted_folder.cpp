#include "documents/folder/trusted_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "base/unicode.h"
#include "documents/folder/name_order.h"

namespace pelr::documents {

namespace {

struct CloseDir {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

constexpr unsigned kEntryFields = STATX_TYPE | STATX_SIZE | STATX_MTIME;

std::string system_reason(int error) {
  const char* text = ::strerrordesc_np(error);
  return text != nullptr ? std::string(text) : "error " + std::to_string(error);
}

std::unexpected<Error> open_failed(std::string_view reason) {
  return fail(TrustedFolderError::kOpenFailed,
              "the trusted folder could not be opened: " + std::string(reason));
}

std::unexpected<Error> outside_or_unreadable(std::string_view name) {
  return fail(
      TrustedFolderError::kOutsideOrUnreadable,
      "`" + std::string(name) + "` is outside the trusted folder, or is not a readable file");
}

// The entry's type, size and time, through a link when it is one and the link
// stays inside the folder; none when any of that cannot be read.
std::optional<struct statx> entry_metadata(int dir, const char* name) {
  struct statx meta {};
  if (::statx(dir, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kEntryFields, &meta) != 0) {
    return std::nullopt;
  }
  if ((meta.stx_mask & STATX_TYPE) != 0 && S_ISLNK(meta.stx_mode)) {
    auto target = open_beneath(dir, name, O_PATH);
    if (!target) return std::nullopt;
    if (::statx(target->get(), "", AT_EMPTY_PATH, kEntryFields, &meta) != 0) return std::nullopt;
  }
  if ((meta.stx_mask & (STATX_TYPE | STATX_SIZE)) != (STATX_TYPE | STATX_SIZE)) return std::nullopt;
  return meta;
}

}  // namespace

Result<TrustedFolder> open_trusted_folder(std::string_view path) {
  if (!base::is_valid_utf8(path)) return open_failed("the folder's path is not valid UTF-8");
  if (path.find('\0') != std::string_view::npos) {
    return open_failed("the folder's path holds a NUL character");
  }
  const std::string owned(path);
  // O_DIRECTORY refuses anything else before it is opened, so a FIFO or a
  // device named as the folder is never opened.
  base::UniqueFd handle(::open(owned.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
  if (!handle) return open_failed(system_reason(errno));
  struct stat st {};
  if (::fstat(handle.get(), &st) != 0) return open_failed(system_reason(errno));
  if (!S_ISDIR(st.st_mode)) return open_failed("the trusted matter folder must be a directory");
  return TrustedFolder(owned, std::move(handle));
}

namespace {

// Calls `visit` with each name the folder lists that is UTF-8 (not "." or
// ".."), in the directory's own order, until it returns false.
Result<void> each_name(const TrustedFolder& folder,
                       const std::function<bool(const char* name)>& visit) {
  // A descriptor of its own: the enumeration position is per descriptor.
  int fd = ::openat(folder.handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return fail(TrustedFolderError::kReadFailed,
                "reading the trusted folder failed: " + system_reason(errno));
  }
  std::unique_ptr<DIR, CloseDir> dir(::fdopendir(fd));
  if (!dir) {
    const int error = errno;
    ::close(fd);
    return fail(TrustedFolderError::kReadFailed,
                "reading the trusted folder failed: " + system_reason(error));
  }
  // readdir reports a failing entry by ending early; what was read stays.
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!base::is_valid_utf8(name)) continue;
    if (!visit(entry->d_name)) break;
  }
  return {};
}

// The listed entry of `name`; none when it is not a regular file once links
// are followed, or its metadata cannot be read.
std::optional<FileEntry> entry_of(const TrustedFolder& folder, const char* name,
                                  const base::Clock& clock) {
  auto meta = entry_metadata(folder.handle(), name);
  if (!meta || !S_ISREG(meta->stx_mode)) return std::nullopt;
  const UtcTime modified = (meta->stx_mask & STATX_MTIME) != 0
                               ? UtcTime::from_unix(meta->stx_mtime.tv_sec, meta->stx_mtime.tv_nsec)
                               : UtcTime::from_system(clock.system_now());
  return FileEntry{std::string(name), meta->stx_size, modified, file_kind_of_name(name)};
}

}  // namespace

Result<std::vector<FileEntry>> list_trusted_folder(const TrustedFolder& folder,
                                                   const base::Clock& clock) {
  std::vector<FileEntry> entries;
  Result<void> listed = each_name(folder, [&](const char* name) {
    if (std::optional<FileEntry> entry = entry_of(folder, name, clock)) {
      entries.push_back(std::move(*entry));
    }
    return true;
  });
  if (!listed) return fail(std::move(listed.error()));
  sort_in_name_order(entries);
  return entries;
}

Result<std::optional<FileEntry>> find_trusted_entry(const TrustedFolder& folder,
                                                    std::string_view name,
                                                    const base::Clock& clock) {
  std::optional<FileEntry> found;
  Result<void> listed = each_name(folder, [&](const char* listed_name) {
    if (listed_name != name) return true;
    found = entry_of(folder, listed_name, clock);
    return false;
  });
  if (!listed) return fail(std::move(listed.error()));
  return found;
}

Result<TrustedFile> open_trusted_file(const TrustedFolder& folder, std::string_view name,
                                      BeneathResolver resolver) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  auto fd = open_beneath(folder.handle(), name, O_RDONLY | O_NONBLOCK, resolver);
  if (!fd) return outside_or_unreadable(name);
  // The type is checked on what was opened, not on the name, which may have
  // been swapped in between.
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return outside_or_unreadable(name);
  return TrustedFile(std::string(name), std::move(*fd), static_cast<std::uint64_t>(st.st_size));
}

Result<std::string> TrustedFile::read(std::uint64_t max_bytes) const {
  const std::uint64_t wanted = max_bytes == UINT64_MAX ? max_bytes : max_bytes + 1;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min(wanted, size_bytes_)));
  char buffer[64 * 1024];
  std::uint64_t offset = 0;
  while (offset < wanted) {
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, wanted - offset));
    ssize_t n = ::pread(fd_.get(), buffer, chunk, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return outside_or_unreadable(name_);
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return bytes;
}

Result<std::string> read_trusted_file(const TrustedFolder& folder, std::string_view name,
                                      std::uint64_t max_bytes) {
  auto file = open_trusted_file(folder, name);
  if (!file) return std::unexpected(std::move(file.error()));
  return file->read(max_bytes);
}

}  // namespace pelr::documents
