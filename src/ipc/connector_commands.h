#pragma once

// The connector family: the registry, tokens and the tool check
// (connectors/connector_command_bodies.h).

#include "ipc/command_table.h"

namespace pelr::ipc {

void define_connector_commands(CommandTable& table);

}  // namespace pelr::ipc
