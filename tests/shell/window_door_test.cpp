#include "shell/window_door.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "base/scratch_dir.h"

namespace pelr::shell {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Answers the knocks that reach `door` within `within`; the number of times
// the window was presented.
int answer_for(WindowDoor& door, milliseconds within) {
  int presented = 0;
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{.fd = door.fd(), .events = POLLIN, .revents = 0};
    if (::poll(&waiting, 1, 20) > 0) door.answer_knocks([&] { ++presented; });
  }
  return presented;
}

// A later launch's knock reaches the holder of its folder, by any path to
// it, and hears that the window came forward; the holder's name is taken
// while it lives, so no second door opens for the folder.
TEST(WindowDoor, AKnockOnTheFolderBringsItsWindowForward) {
  testing::ScratchDir dir;
  fs::create_directory(dir.path() / "data");
  fs::create_directory_symlink(dir.path() / "data", dir.path() / "link");
  WindowDoor door = WindowDoor::open(dir.path() / "data");
  ASSERT_TRUE(door);
  EXPECT_FALSE(WindowDoor::open(dir.path() / "data"));
  for (const char* path : {"data", "link"}) {
    auto asked = std::async(std::launch::async, [&] {
      return ask_to_bring_forward(dir.path() / path, milliseconds(5000));
    });
    EXPECT_EQ(answer_for(door, milliseconds(300)), 1) << path;
    EXPECT_TRUE(asked.get()) << path;
  }
}

// No door, a door that does not answer in time, another folder's door: the
// launch is told nothing came forward, and the other folder's window stays.
TEST(WindowDoor, NoAnswerMeansNothingCameForward) {
  testing::ScratchDir dir;
  fs::create_directory(dir.path() / "a");
  fs::create_directory(dir.path() / "b");
  EXPECT_FALSE(ask_to_bring_forward(dir.path() / "a", milliseconds(5000)));
  EXPECT_FALSE(ask_to_bring_forward(dir.path() / "missing", milliseconds(5000)));

  WindowDoor door = WindowDoor::open(dir.path() / "a");
  ASSERT_TRUE(door);
  EXPECT_FALSE(ask_to_bring_forward(dir.path() / "a", milliseconds(100)));  // unanswered
  EXPECT_FALSE(ask_to_bring_forward(dir.path() / "b", milliseconds(5000)));
  // The unanswered knock is still queued; its launch is gone, and answering
  // it presents the window once more without failing.
  EXPECT_EQ(answer_for(door, milliseconds(100)), 1);
}

// The door is turned to this user only: another user's knock is closed
// unanswered, and a door another user opened under the name is not believed.
TEST(WindowDoor, OnlyTheSameUserIsAnsweredOrBelieved) {
  if (::getuid() != 0) GTEST_SKIP() << "needs to run a process as another user";
  constexpr uid_t kOther = 65534;
  testing::ScratchDir dir;
  ::chmod(dir.path().c_str(), 0755);  // the other user resolves its real path
  const auto as_other_user = [](auto body) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) ::_exit(2);
      ::_exit(body() ? 1 : 0);
    }
    return child;
  };
  const auto exit_code = [](pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  {
    WindowDoor door = WindowDoor::open(dir.path());
    ASSERT_TRUE(door);
    const pid_t knocker =
        as_other_user([&] { return ask_to_bring_forward(dir.path(), milliseconds(2000)); });
    EXPECT_EQ(answer_for(door, milliseconds(500)), 0);
    EXPECT_EQ(exit_code(knocker), 0);
  }

  int opened[2];
  ASSERT_EQ(::pipe(opened), 0);
  // Answers whoever knocks, as a door that checks nobody would.
  const pid_t squatter = as_other_user([&] {
    WindowDoor door = WindowDoor::open(dir.path());
    const char ok = door ? 'y' : 'n';
    (void)::write(opened[1], &ok, 1);
    pollfd waiting{.fd = door.fd(), .events = POLLIN, .revents = 0};
    if (::poll(&waiting, 1, 3000) != 1) return false;
    const int knock = ::accept(door.fd(), nullptr, nullptr);
    if (knock >= 0) (void)::send(knock, "presented\n", 10, MSG_NOSIGNAL);
    return knock >= 0;
  });
  char ok = 0;
  ASSERT_EQ(::read(opened[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_FALSE(ask_to_bring_forward(dir.path(), milliseconds(1000)));
  EXPECT_EQ(exit_code(squatter), 1) << "the other user's door was not reached";
  ::close(opened[0]);
  ::close(opened[1]);
}

}  // namespace
}  // namespace pelr::shell
