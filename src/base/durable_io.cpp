/*
 * Loops over partial writes until no bytes remain, and flushes a folder through a short-lived
 * read-only descriptor.
 */
#include "base/durable_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pelr::base {

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int sync_folder(const std::filesystem::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  // The errno of a failed fsync is saved before close, which may overwrite it.
  const int error = ::fsync(dir) == 0 ? 0 : errno;
  ::close(dir);
  return error;
}

}  // namespace pelr::base
