#pragma once

// The command table of the product: every body built so far, each family
// adding its own. Any thread.

#include "ipc/command_table.h"

namespace pelr::ipc {

CommandTable application_commands();

}  // namespace pelr::ipc
