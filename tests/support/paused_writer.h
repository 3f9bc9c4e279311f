#pragma once

// A file replacement run in a child process of its own and paused at the one
// moment a crash leaves its hidden copy beside the target: the new file has
// its hidden name and is not yet renamed over the target
// (base/replace_file_test_hook.h). The test then kills the child with
// SIGKILL, as a crash would, or lets it go on. Needs a build with the test
// hooks (the default when tests are built).
//
// Fork before the test starts threads of its own: the child runs only the
// write, on a copy of the calling thread.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "base/replace_file_test_hook.h"

namespace pelr::test_support {

namespace paused_writer_detail {

// The child's ends of the two pipes, for the hook (a plain function).
inline int paused_write = -1;
inline int resume_read = -1;

inline void pause_until_resumed() {
  const char mark = 'p';
  if (::write(paused_write, &mark, 1) != 1) ::_exit(3);
  char go = 0;
  while (::read(resume_read, &go, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace paused_writer_detail

class PausedWriter {
 public:
  // Starts the child, which runs `write` (true when it succeeded) and ends
  // with status 0 when it did, 1 when not.
  explicit PausedWriter(const std::function<bool()>& write) {
    int paused[2];
    int resume[2];
    if (::pipe2(paused, O_CLOEXEC) != 0 || ::pipe2(resume, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(paused[0]);
      ::close(resume[1]);
      paused_writer_detail::paused_write = paused[1];
      paused_writer_detail::resume_read = resume[0];
      base::set_replace_file_pause_for_tests(paused_writer_detail::pause_until_resumed);
      ::_exit(write() ? 0 : 1);
    }
    ::close(paused[1]);
    ::close(resume[0]);
    paused_read_ = paused[0];
    resume_write_ = resume[1];
  }
  PausedWriter(const PausedWriter&) = delete;
  PausedWriter& operator=(const PausedWriter&) = delete;
  ~PausedWriter() {
    if (pid_ > 0) kill();
    if (paused_read_ >= 0) ::close(paused_read_);
    if (resume_write_ >= 0) ::close(resume_write_);
  }

  // True once the child is at the pause; false when it ended first, or did
  // not get there within 30 s.
  bool wait_paused() {
    if (pid_ <= 0) return false;
    pollfd ready{paused_read_, POLLIN, 0};
    char mark = 0;
    return ::poll(&ready, 1, 30'000) == 1 && ::read(paused_read_, &mark, 1) == 1;
  }

  // Ends the child at once, as a crash would, and waits for it to be gone.
  void kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
    pid_ = -1;
  }

  // Lets the paused child finish; its exit status (0: the write succeeded).
  int resume() {
    const char go = 'g';
    EXPECT_EQ(::write(resume_write_, &go, 1), 1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int paused_read_ = -1;
  int resume_write_ = -1;
};

}  // namespace pelr::test_support
