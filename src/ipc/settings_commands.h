#pragma once

// The settings family: deployment settings, provider keys and model lists,
// system status, the log folder and the activity list
// (settings/settings_command_bodies.h).

#include "ipc/command_table.h"

namespace pelr::ipc {

void define_settings_commands(CommandTable& table);

}  // namespace pelr::ipc
