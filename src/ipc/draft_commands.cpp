/*
 * Registers each drafting body in the command table under the name its entry carries.
 */
#include "ipc/draft_commands.h"

#include "drafting/draft_command_bodies.h"

namespace pelr::ipc {

void define_draft_commands(CommandTable& table) {
  for (const host::NamedCommand& command : drafting::draft_command_bodies()) {
    table.define(command.name, command.body);
  }
}

}  // namespace pelr::ipc
