#pragma once

// The shell's setup hook of the product: hands the shell the early dispatcher
// of the first screen's reads (early_dispatcher.h), runs the host's set-up
// (data folder, logging, databases, actors, AppState; host/setup.h) reporting
// its progress to that dispatcher, starts the event bridge on the shell's
// emitter, and hands back the dispatcher of the application's commands. A failed set-up gives its
// text, which the shell shows in the failure dialog before the process ends with status 1.
//
// On the shell's set-up thread; once per process.

#include <string>

#include "shell/app_shell.h"

namespace pelr::ipc {

shell::SetupHook application_setup_hook(std::string identifier);

}  // namespace pelr::ipc
