#pragma once

// The bodies of the matter family: the seven matter commands and the two of a
// matter's trusted folder (documents/matters/matter_command_bodies.h).

#include "ipc/command_table.h"

namespace pelr::ipc {

void define_matter_commands(CommandTable& table);

}  // namespace pelr::ipc
