#include "host/data_folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <thread>

#include "base/scratch_dir.h"
#include "host/data_folder.h"

extern char** environ;

namespace pelr::host {
namespace {

namespace fs = std::filesystem;

bool held_elsewhere(const Result<DataFolderLock>& lock) {
  return !lock && lock.error().is(DataFolderLockError::kHeldElsewhere);
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A first launch makes the folder; while the lock lives, every other attempt
// (another open of the file, as another process makes) is turned away with
// the sentence; once it goes, the folder is free again.
TEST(DataFolderLock, HeldUntilReleasedAndAMissingFolderIsMade) {
  testing::ScratchDir dir;
  const fs::path data = dir.path() / "share" / "app.pellarion.desktop";
  {
    auto first = lock_data_folder(data);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_EQ(mode_of(dir.path() / "share"), 0700u);
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_TRUE(fs::is_regular_file(data / kDataFolderLockFileName));
    EXPECT_EQ(fs::file_size(data / kDataFolderLockFileName), 0u);

    auto second = lock_data_folder(data);
    ASSERT_TRUE(held_elsewhere(second));
    EXPECT_EQ(second.error().message(), "Pellarion is already open on this data folder.");
  }
  EXPECT_TRUE(lock_data_folder(data));
}

// A launch that finds the holder on its way out takes the folder as soon as
// it is let go, and gives up once its patience is spent.
TEST(DataFolderLock, AwaitedUntilLetGoOrPatienceSpent) {
  testing::ScratchDir dir;
  base::ManualClock clock;
  std::optional<Result<DataFolderLock>> holder(lock_data_folder(dir.path()));
  ASSERT_TRUE(*holder);

  std::optional<Result<DataFolderLock>> awaited;
  std::thread waiting(
      [&] { awaited.emplace(await_data_folder(dir.path(), clock, std::chrono::seconds(2))); });
  clock.await_waiters(1);
  holder.reset();
  clock.advance(std::chrono::milliseconds(20));
  waiting.join();
  ASSERT_TRUE(*awaited) << "the folder let go was not taken";

  std::thread giving_up(
      [&] { holder.emplace(await_data_folder(dir.path(), clock, std::chrono::seconds(2))); });
  clock.await_waiters(1);
  clock.advance(std::chrono::seconds(2));
  giving_up.join();
  EXPECT_TRUE(held_elsewhere(*holder));
}

// However the holder ends (here: kill -9), the kernel lets go of its lock.
TEST(DataFolderLock, ReleasedWhenTheHoldingProcessDies) {
  testing::ScratchDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(ready[0]);
    auto lock = lock_data_folder(dir.path());
    const char taken = lock ? 'y' : 'n';
    (void)::write(ready[1], &taken, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char taken = 0;
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(taken, 'y');
  EXPECT_TRUE(held_elsewhere(lock_data_folder(dir.path())));

  ::kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(lock_data_folder(dir.path()));
}

// A program that replaces itself (a restart) or starts another must not pass
// the lock on: the restarted image would then find its folder held by itself.
TEST(DataFolderLock, NotPassedOnToAProgramItStarts) {
  testing::ScratchDir dir;
  std::optional<Result<DataFolderLock>> lock(lock_data_folder(dir.path()));
  ASSERT_TRUE(*lock);
  pid_t child = 0;
  char sleep_program[] = "sleep";
  char seconds[] = "60";
  char* arguments[] = {sleep_program, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, arguments, environ), 0);
  lock.reset();
  EXPECT_TRUE(lock_data_folder(dir.path())) << "the started program holds the lock";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// Whatever stands at the lock file's name, the attempt returns at once: only
// a regular file is locked, a FIFO is not waited on, a link is not followed.
TEST(DataFolderLock, RefusesALockFileThatIsNotAFile) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& at, const fs::path& beside);
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
      {"a FIFO",
       [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a link to a file",
       [](const fs::path& at, const fs::path& beside) {
         std::ofstream(beside) << "";
         fs::create_symlink(beside, at);
       }},
  };
  for (const Case& c : cases) {
    testing::ScratchDir dir;
    c.make(dir.path() / kDataFolderLockFileName, dir.path() / "elsewhere");
    auto lock = lock_data_folder(dir.path());
    ASSERT_FALSE(lock) << c.what;
    EXPECT_TRUE(lock.error().is(DataFolderLockError::kCannotLock)) << c.what;
    EXPECT_EQ(lock.error().message(),
              "failed to lock the data folder: pellarion.lock in it is not a regular file")
        << c.what;
  }

  testing::ScratchDir dir;
  std::ofstream(dir.path() / "file") << "";
  auto lock = lock_data_folder(dir.path() / "file" / "app");
  ASSERT_FALSE(lock);
  EXPECT_TRUE(lock.error().is(DataFolderError::kCannotCreate));
}

}  // namespace
}  // namespace pelr::host
