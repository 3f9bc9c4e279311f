/*
 * Fills the table's connector slots from the family's list; a name already filled aborts.
 */
#include "ipc/connector_commands.h"

#include "connectors/connector_command_bodies.h"

namespace pelr::ipc {

void define_connector_commands(CommandTable& table) {
  for (const host::NamedCommand& command : connectors::connector_command_bodies()) {
    table.define(command.name, command.body);
  }
}

}  // namespace pelr::ipc
