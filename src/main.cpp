// The process entry: the window and its front end, wired to the application's
// start-up, command dispatcher and notification bridge.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/log.h"
#include "host/database_logs.h"
#include "host/logging.h"
#include "ipc/data_folder_claim.h"
#include "ipc/setup_hook.h"
#include "shell/app_shell.h"
#include "shell/large_replies.h"
#include "shell/manifest.h"

namespace {

// The actors, the command tasks and the event bridge run on detached threads
// until the process ends: static destructors must not run under them. Only
// the databases' write-ahead logs are emptied and the lines still queued for
// the log file waited for, each briefly, whether the process ends or
// replaces itself with a fresh start.
void finish_files() {
  pelr::host::empty_database_logs(std::chrono::milliseconds(400));
  pelr::host::flush_logging(std::chrono::seconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  pelr::shell::keep_large_blocks_apart();
  const std::string identifier(pelr::shell::kIdentifier);
  const int status = pelr::shell::run_app(
      argc, argv, pelr::ipc::claim_data_folder(identifier),
      pelr::ipc::application_setup_hook(identifier), [] {
        pelr::base::log_info(pelr::base::kLogTargetPelr, "restarting at the page's request");
        finish_files();
      });
  finish_files();
  std::fflush(nullptr);
  std::_Exit(status);
}
