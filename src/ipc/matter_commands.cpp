/*
 * Registers each matter body in the command table under the name its own entry carries.
 */
#include "ipc/matter_commands.h"

#include "documents/matters/matter_command_bodies.h"

namespace pelr::ipc {

void define_matter_commands(CommandTable& table) {
  for (const host::NamedCommand& command : documents::matter_command_bodies()) {
    table.define(command.name, command.body);
  }
}

}  // namespace pelr::ipc
