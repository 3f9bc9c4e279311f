#pragma once

// The IPC faces of the chat commands. Each body reads its arguments in the
// listed order (the first argument error is its answer and nothing runs),
// borrows the AppState for the call, and answers with the JSON text of its
// value or an error whose message the page shows unchanged:
//
//   get_chat_scope     matterId               -> {"matterId","documentIds"}
//   set_chat_scope     matterId, documentIds  -> null
//   send_chat_message  matterId, content      -> the assistant message id
//   get_chat_thread    matterId               -> [ChatMessage], oldest first
//
// The scope (chat_scope.h) is read from the event log and set through the
// command actor, which stores the list exactly as given and checks neither
// the matter nor the ids. The send (send_chat_message.h) answers as soon as
// the reply has started; the reply arrives as chat-token, chat-completed and
// chat-failed notifications. The thread (chat_thread.h) is read from the
// read-model database with its citations checked afresh.
//
// Bodies run on worker threads, several at once, and block; the list is
// immutable.

#include <span>

#include "host/command_answer.h"

namespace pelr::chat {

// The four bodies under their command names, for the dispatcher's table.
std::span<const host::NamedCommand> chat_command_bodies();

}  // namespace pelr::chat
