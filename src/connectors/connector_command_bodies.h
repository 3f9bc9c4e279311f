#pragma once

// The IPC faces of the seven connector commands: list_connectors,
// add_connector, remove_connector, set_connector_enabled,
// set_connector_token, delete_connector_token and list_connector_tools. They
// use AppState's data folder and key store only.

#include <span>

#include "host/command_answer.h"

namespace pelr::connectors {

std::span<const host::NamedCommand> connector_command_bodies();

}  // namespace pelr::connectors
