#pragma once

// The model-routing family: list_model_roles and propose_routing
// (host/routing_commands.h).

#include "ipc/command_table.h"

namespace pelr::ipc {

void define_routing_commands(CommandTable& table);

}  // namespace pelr::ipc
