/*
 * Registers each model-routing body in the command table under the name its entry carries.
 */
#include "ipc/routing_commands.h"

#include "host/routing_commands.h"

namespace pelr::ipc {

void define_routing_commands(CommandTable& table) {
  for (const host::NamedCommand& command : host::routing_command_bodies()) {
    table.define(command.name, command.body);
  }
}

}  // namespace pelr::ipc
