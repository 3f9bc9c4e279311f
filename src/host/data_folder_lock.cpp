/*
 * Makes the data folder, opens its lock file and takes the flock, whose descriptor moves into the
 * returned DataFolderLock. Waiting is a loop around that whole attempt, so each try opens the file
 * anew and a failed one closes its own descriptor. Only a lock held elsewhere is worth another
 * try; other errors end the wait at once.
 */
#include "host/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "host/data_folder.h"

namespace pelr::host {

namespace {

Result<DataFolderLock> cannot_lock(std::string_view reason) {
  return fail(DataFolderLockError::kCannotLock,
              "failed to lock the data folder: " + std::string(reason));
}

Result<DataFolderLock> not_a_file() {
  return cannot_lock(std::string(kDataFolderLockFileName) + " in it is not a regular file");
}

}  // namespace

Result<DataFolderLock> lock_data_folder(const std::filesystem::path& data_dir) {
  Result<void> created = create_data_dir(data_dir);
  if (!created) return std::unexpected(std::move(created.error()));
  // Not following a link and not waiting on a FIFO: whatever stands at the
  // name, the open returns at once and only a regular file is locked.
  const std::filesystem::path file = data_dir / kDataFolderLockFileName;
  base::UniqueFd lock(
      ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!lock) {
    // O_NOFOLLOW turns a link into ELOOP, and O_CREAT turns a folder into EISDIR; a FIFO does
    // open, and is caught by the S_ISREG test below.
    return errno == ELOOP || errno == EISDIR ? not_a_file() : cannot_lock(std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(lock.get(), &info) != 0) return cannot_lock(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return not_a_file();
  int locked = 0;
  do {
    locked = ::flock(lock.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // flock belongs to the open file, not the process, so a second call in this same process is
    // refused here too while the first hold lives.
    if (errno == EWOULDBLOCK) {
      return fail(DataFolderLockError::kHeldElsewhere,
                  "Pellarion is already open on this data folder.");
    }
    return cannot_lock(std::strerror(errno));
  }
  return DataFolderLock(std::move(lock));
}

Result<DataFolderLock> await_data_folder(const std::filesystem::path& data_dir, base::Clock& clock,
                                         base::Clock::Duration patience) {
  constexpr auto kRetryEvery = std::chrono::milliseconds(20);
  const base::Clock::SteadyTime deadline = clock.steady_now() + patience;
  for (;;) {
    Result<DataFolderLock> lock = lock_data_folder(data_dir);
    // Tested after the try, so a patience of zero still gets one attempt.
    if (lock || !lock.error().is(DataFolderLockError::kHeldElsewhere) ||
        clock.steady_now() >= deadline) {
      return lock;
    }
    // Cut at the deadline, so a last try falls there: a patience of 50 ms gives tries at about 0,
    // 20, 40 and 50 ms.
    clock.sleep_until(std::min(deadline, clock.steady_now() + kRetryEvery));
  }
}

}  // namespace pelr::host
