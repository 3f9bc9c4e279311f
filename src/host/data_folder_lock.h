#pragma once

// One running program per data folder.
//
// Two programs on one folder each read, change and write back the same files
// (the connector registry among them: each keeps only its own changes) and
// each clears the other's scratch files at its launch. So the program that
// launches first on a folder holds it for as long as it runs, and a later
// launch learns so before it touches anything in the folder.
//
// The hold is an exclusive lock (flock) on the file "pellarion.lock" in the
// folder. The kernel drops it when the process ends, however it ends (a
// crash, a kill -9): a folder is never left held by a program that is gone.
// The descriptor is close-on-exec, so a program that replaces itself (a
// restart, the start of an installed update) lets go at the exec and the new
// image takes the lock anew; a lock it inherited would conflict with its own.
// The lock file itself is never removed: removing it would let a launch lock
// a new file of the same name while the holder keeps the old one.
//
// Any thread; only await_data_folder waits for the lock.

#include <filesystem>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"
#include "base/unique_fd.h"

namespace pelr::host {

inline constexpr std::string_view kDataFolderLockFileName = "pellarion.lock";

enum class DataFolderLockError {
  kHeldElsewhere,  // "Pellarion is already open on this data folder."
  kCannotLock,     // "failed to lock the data folder: {the system's text}", or
                   // "failed to lock the data folder: pellarion.lock in it is
                   // not a regular file"
};

// The hold on one data folder, from lock_data_folder until the value goes
// (or the process ends or execs). Move-only.
class DataFolderLock {
 public:
  explicit DataFolderLock(base::UniqueFd file) : file_(std::move(file)) {}

 private:
  base::UniqueFd file_;
};

// Takes the lock on `data_dir`, after create_data_dir (data_folder.h): a
// first launch makes the folder (mode 0700, with its missing parents), and an
// existing one is closed to others as at every launch. In the folder only a
// missing lock file is made (empty, mode 0600); nothing else is touched.
// Fails with
//   kHeldElsewhere  another process holds the folder;
//   kCannotLock     the lock file cannot be opened, is not a regular file
//                   (a link, a folder, a FIFO), or the file system refuses
//                   the lock;
//   DataFolderError::kCannotCreate (data_folder.h)  the folder cannot be made.
Result<DataFolderLock> lock_data_folder(const std::filesystem::path& data_dir);

// lock_data_folder, tried again every few milliseconds while another process
// holds the folder, for at most `patience` on `clock`: for a launch that has
// found the holder without a window, as a program is between its window's
// close and its end. Fails as lock_data_folder does, kHeldElsewhere once the
// patience is spent. Blocks the calling thread for at most `patience`.
Result<DataFolderLock> await_data_folder(const std::filesystem::path& data_dir, base::Clock& clock,
                                         base::Clock::Duration patience);

}  // namespace pelr::host
