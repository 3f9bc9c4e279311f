#include "documents/folder/confined_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

namespace pelr::documents {

namespace {

constexpr int kMaxLinks = 40;
// A ".." step of openat2 answers EAGAIN when a rename anywhere raced it.
constexpr int kRenameRetries = 8;

std::atomic<bool> kernel_resolver_missing{false};

int final_flags(int flags) {
  flags |= O_CLOEXEC;
  if ((flags & O_PATH) == 0) flags |= O_NOCTTY;
  return flags;
}

std::expected<base::UniqueFd, int> open_with_kernel(int dir, const std::string& name, int flags) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(final_flags(flags));
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0;; ++attempt) {
    long fd = ::syscall(SYS_openat2, dir, name.c_str(), &how, sizeof how);
    if (fd >= 0) return base::UniqueFd(static_cast<int>(fd));
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN && attempt < kRenameRetries) continue;
    return std::unexpected(error);
  }
}

// The non-empty components of `path`, in order.
void push_components(std::deque<std::string>& pending, std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  pending.insert(pending.begin(), parts.begin(), parts.end());
}

std::expected<std::string, int> read_link(int dir, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
    if (n < 0) return std::unexpected(errno);
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// One component at a time. Every directory on the way is held open (O_PATH,
// O_NOFOLLOW), so ".." steps back to the descriptor we came from rather than
// to whatever the tree says is the parent now, and the stack's depth is the
// only thing that decides whether a ".." climbs out.
std::expected<base::UniqueFd, int> open_with_walk(int dir, std::string_view name, int flags) {
  std::vector<base::UniqueFd> below;  // directories entered beneath `dir`, deepest last
  auto current = [&] { return below.empty() ? dir : below.back().get(); };
  std::deque<std::string> pending;
  push_components(pending, name);
  bool must_be_directory = name.back() == '/';
  int links = 0;

  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (below.empty()) return std::unexpected(EXDEV);
      below.pop_back();
      continue;
    }
    struct stat st {};
    if (::fstatat(current(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return std::unexpected(errno);
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return std::unexpected(ELOOP);
      auto target = read_link(current(), part);
      if (!target) return std::unexpected(target.error());
      if (target->empty()) return std::unexpected(ENOENT);
      if (target->front() == '/') return std::unexpected(EXDEV);
      if (pending.empty() && target->back() == '/') must_be_directory = true;
      push_components(pending, *target);
      continue;
    }
    if (!pending.empty()) {
      if (!S_ISDIR(st.st_mode)) return std::unexpected(ENOTDIR);
      int fd = ::openat(current(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return std::unexpected(errno);
      below.emplace_back(fd);
      continue;
    }
    // The last component: O_NOFOLLOW, so a link swapped in since the look
    // above is refused (or, for O_PATH, opened as the link itself).
    int last_flags = final_flags(flags) | O_NOFOLLOW | (must_be_directory ? O_DIRECTORY : 0);
    int fd = ::openat(current(), part.c_str(), last_flags);
    if (fd < 0) return std::unexpected(errno);
    return base::UniqueFd(fd);
  }
  // The name ended on the folder itself or a directory reached by "." or "..".
  int fd = ::openat(current(), ".", final_flags(flags));
  if (fd < 0) return std::unexpected(errno);
  return base::UniqueFd(fd);
}

}  // namespace

std::expected<base::UniqueFd, int> open_beneath(int dir, std::string_view name, int flags,
                                                BeneathResolver resolver) {
  if (name.empty()) return std::unexpected(ENOENT);
  if (name.find('\0') != std::string_view::npos) return std::unexpected(EINVAL);
  if (name.front() == '/') return std::unexpected(EXDEV);
  if (resolver == BeneathResolver::kWalk) return open_with_walk(dir, name, flags);
  if (resolver == BeneathResolver::kAuto && kernel_resolver_missing.load()) {
    return open_with_walk(dir, name, flags);
  }
  auto opened = open_with_kernel(dir, std::string(name), flags);
  if (opened || resolver == BeneathResolver::kKernel) return opened;
  if (opened.error() == ENOSYS) kernel_resolver_missing.store(true);
  if (opened.error() == ENOSYS || opened.error() == EPERM) return open_with_walk(dir, name, flags);
  return opened;
}

}  // namespace pelr::documents
