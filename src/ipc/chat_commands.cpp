/*
 * Fills the table's chat slots one by one; a name already filled aborts.
 */
#include "ipc/chat_commands.h"

#include "chat/chat_command_bodies.h"

namespace pelr::ipc {

void define_chat_commands(CommandTable& table) {
  for (const host::NamedCommand& command : chat::chat_command_bodies()) {
    table.define(command.name, command.body);
  }
}

}  // namespace pelr::ipc
