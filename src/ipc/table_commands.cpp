/*
 * Registers two lists of bodies in the command table, the comparison tables first and then the
 * workflows, by entry name.
 */
#include "ipc/table_commands.h"

#include "tabular/table_command_bodies.h"
#include "tabular/workflow_command_bodies.h"

namespace pelr::ipc {

void define_table_commands(CommandTable& table) {
  for (const auto& family : {tabular::table_command_bodies(), tabular::workflow_command_bodies()}) {
    for (const host::NamedCommand& command : family) table.define(command.name, command.body);
  }
}

}  // namespace pelr::ipc
