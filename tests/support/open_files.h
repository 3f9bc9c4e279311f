#pragma once

// Whether this process still has a file open: a session's actors end on
// threads of their own, and a test that changes the file's bytes behind them
// must wait until the last of them has let go (and folded its log in).

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace pelr::test_support {

// Waits (at most 10 s) until no descriptor of this process refers to `file`
// or its journals: the session that had it open is over, and nothing of it
// writes the file again.
inline bool wait_until_closed(const std::filesystem::path& file) {
  const std::string held = std::filesystem::weakly_canonical(file).string();
  auto open_now = [&] {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code gone;
      if (std::filesystem::read_symlink(fd.path(), gone).string().starts_with(held) && !gone)
        return true;
    }
    return false;
  };
  for (int tries = 0; tries < 1000; ++tries) {
    if (!open_now()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace pelr::test_support
