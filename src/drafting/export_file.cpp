#include "drafting/export_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/uuid.h"
#include "drafting/drafting_errors.h"

namespace pelr::drafting {

namespace {

std::string system_text(int error) {
  return std::generic_category().message(error);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Result<void> replace_file(const std::filesystem::path& path, std::string_view bytes) {
  const std::string shown = path.string();
  // Hidden, and short enough that a name near the length limit still fits.
  std::string name = ".";
  name += path.filename().string();
  name += '.';
  name += Uuid::new_v4().to_string().substr(0, 8);
  name += ".tmp";
  const std::filesystem::path temporary = path.parent_path() / name;
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(could_not_write(shown, system_text(errno)));
  bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
  int failure = written ? 0 : errno;
  if (::close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    failure = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return std::unexpected(could_not_write(shown, system_text(failure)));
  }
  return {};
}

}  // namespace pelr::drafting
