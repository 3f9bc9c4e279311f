#pragma once

// The command table of the product: every body built so far, each family
// adding its own. Any thread.

#include <vector>

#include "host/command_answer.h"
#include "ipc/command_table.h"

namespace pelr::ipc {

CommandTable application_commands();

// The reads the first screen makes (the onboarding check's and the roster's),
// as the early dispatcher answers them before the set-up ends.
std::vector<host::EarlyCommand> early_application_commands();

}  // namespace pelr::ipc
