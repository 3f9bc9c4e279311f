#include "ipc/table_commands.h"

#include "tabular/table_command_bodies.h"

namespace pelr::ipc {

void define_table_commands(CommandTable& table) {
  for (const host::NamedCommand& command : tabular::table_command_bodies()) {
    table.define(command.name, command.body);
  }
}

}  // namespace pelr::ipc
