/*
 * Locks the program's data folder and turns the outcome into a claim the shell can act on: held,
 * held elsewhere with a way to wait, refused, or a default claim for anything else.
 */
#include "ipc/data_folder_claim.h"

#include <optional>
#include <utility>

#include "base/clock.h"
#include "host/data_folder.h"
#include "host/data_folder_lock.h"

namespace pelr::ipc {

namespace {

using Standing = shell::DataFolderClaim::Standing;

shell::DataFolderClaim claim_from(std::filesystem::path data_dir,
                                  Result<host::DataFolderLock> lock) {
  if (lock) {
    // Never let go before the process ends: the folder is this program's for
    // as long as it runs.
    static std::optional<host::DataFolderLock> held;
    held = std::move(*lock);
    return {.standing = Standing::kHeld, .folder = std::move(data_dir)};
  }
  if (lock.error().is(host::DataFolderLockError::kHeldElsewhere)) {
    // The folder is copied, not moved, because the callback below captures it too.
    shell::DataFolderClaim claim{.standing = Standing::kHeldElsewhere,
                                 .folder = data_dir,
                                 .message = lock.error().message()};
    claim.await_release = [data_dir](std::chrono::milliseconds patience) {
      // The result of the wait is judged by the same rules, so a folder still held elsewhere
      // yields a claim that can be waited on again.
      return claim_from(data_dir, host::await_data_folder(data_dir, base::real_clock(), patience));
    };
    return claim;
  }
  if (lock.error().is(host::DataFolderLockError::kCannotLock)) {
    return {.standing = Standing::kRefused,
            .folder = std::move(data_dir),
            .message = lock.error().message()};
  }
  return {};
}

}  // namespace

shell::DataFolderClaim claim_data_folder(std::string_view identifier) {
  auto data_dir = host::resolve_data_dir(identifier);
  if (!data_dir) return {};
  // The lock is taken before the path is moved from in the next statement.
  auto lock = host::lock_data_folder(*data_dir);
  return claim_from(std::move(*data_dir), std::move(lock));
}

}  // namespace pelr::ipc
