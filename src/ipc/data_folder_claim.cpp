#include "ipc/data_folder_claim.h"

#include <optional>
#include <utility>

#include "host/data_folder.h"
#include "host/data_folder_lock.h"

namespace pelr::ipc {

shell::DataFolderClaim claim_data_folder(std::string_view identifier) {
  using Standing = shell::DataFolderClaim::Standing;
  auto data_dir = host::resolve_data_dir(identifier);
  if (!data_dir) return {};
  auto lock = host::lock_data_folder(*data_dir);
  if (lock) {
    // Never let go before the process ends: the folder is this program's for
    // as long as it runs.
    static std::optional<host::DataFolderLock> held;
    held = std::move(*lock);
    return {.standing = Standing::kHeld, .folder = std::move(*data_dir)};
  }
  if (lock.error().is(host::DataFolderLockError::kHeldElsewhere)) {
    return {.standing = Standing::kHeldElsewhere,
            .folder = std::move(*data_dir),
            .message = lock.error().message()};
  }
  if (lock.error().is(host::DataFolderLockError::kCannotLock)) {
    return {.standing = Standing::kRefused,
            .folder = std::move(*data_dir),
            .message = lock.error().message()};
  }
  return {};
}

}  // namespace pelr::ipc
