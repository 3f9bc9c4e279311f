#pragma once

// The chat family: a matter's chat scope, sending a message and reading the
// thread (chat/chat_command_bodies.h).

#include "ipc/command_table.h"

namespace pelr::ipc {

void define_chat_commands(CommandTable& table);

}  // namespace pelr::ipc
