#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/uuid.h"

namespace pelr::base {

namespace {

using Step = ReplaceFileFailure::Step;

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

}  // namespace

std::string ReplaceFileFailure::reason() const {
  return std::generic_category().message(error);
}

std::expected<void, ReplaceFileFailure> replace_file(const std::filesystem::path& target,
                                                     std::string_view bytes, mode_t mode,
                                                     bool exact_mode) {
  const std::filesystem::path folder =
      target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  // Hidden, and short enough that a name near the length limit still fits.
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    std::string name = ".";
    name.append(target.filename().string()).append(".");
    name.append(Uuid::new_v4().to_string(), 0, 8).append(".tmp");
    temporary = folder / name;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return std::unexpected(ReplaceFileFailure{Step::kCreate, errno});

  int error = 0;
  if (exact_mode && ::fchmod(fd, mode) != 0) error = errno;
  if (error == 0) error = write_all(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return std::unexpected(ReplaceFileFailure{Step::kWrite, error});
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(ReplaceFileFailure{Step::kRename, error});
  }
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace pelr::base
