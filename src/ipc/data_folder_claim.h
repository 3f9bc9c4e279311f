#pragma once

// Settles this launch's standing on the product's data folder for the shell
// (shell::DataFolderClaim), before the shell makes anything: it resolves the
// folder and takes its lock (host/data_folder_lock.h), making the folder on a
// first launch.
//
//   locked here            kHeld; the lock is kept until the process ends or
//                          replaces itself
//   held by another        kHeldElsewhere, with the sentence "Pellarion is
//                          already open on this data folder.", and a wait for
//                          the holder to let go that then claims the folder
//                          the same way
//   lock refused           kRefused, with "failed to lock the data folder: ..."
//   folder unresolved or   kNone: the set-up then fails on the folder as it
//   cannot be made         always has ("failed to resolve database path: ...")
//
// Main thread, first thing in the process; once per process.

#include <string_view>

#include "shell/app_shell.h"

namespace pelr::ipc {

shell::DataFolderClaim claim_data_folder(std::string_view identifier);

}  // namespace pelr::ipc
