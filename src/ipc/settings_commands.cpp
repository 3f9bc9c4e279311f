/*
 * Registers each settings body in the command table under the name its entry carries.
 */
#include "ipc/settings_commands.h"

#include "settings/settings_command_bodies.h"

namespace pelr::ipc {

void define_settings_commands(CommandTable& table) {
  for (const host::NamedCommand& command : settings::settings_command_bodies()) {
    table.define(command.name, command.body);
  }
}

}  // namespace pelr::ipc
