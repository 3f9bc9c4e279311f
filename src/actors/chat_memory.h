#pragma once

// The chat memory: a matter's chat thread, as the event log records it, turned
// into the conversation a model request carries. The chat commands load it
// before they ask a model to answer a new user message.
//
// load_chat_memory(memory, session_id), in this order:
//   1. The session id must be a matter id in any UUID text form (hyphenated,
//      32 digits, braced, urn:uuid:, either case); otherwise kInvalidArguments
//      "invalid tool arguments: session id is not a matter id: {reason}", and
//      the log is not read.
//   2. The whole stream "chat-" + the id (hyphenated lower case) is read; a
//      failure is kOther "reading the chat log failed: {store's message}". A
//      stream that does not exist is an empty thread.
//   3. Only the events after the last threadDeleted count. Of those, turns
//      whose status is not completed are left out; each remaining turn gives
//      one text part with its whole content, and consecutive turns of one role
//      join into one message with several parts, oldest first.
// The result keeps the session id exactly as given. Nothing is logged.
//
// The two error kinds and their texts are those of the model layer's tool
// errors (invalid arguments, other), so the chat commands map them one to one.
// A load reads the store outside every actor, on the caller's thread, and may
// run while the command actor appends to the same stream: it sees the stream
// as of its read.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actors/command_messages.h"
#include "base/result.h"
#include "domain/chat/turn_codes.h"
#include "store/sql_event_store.h"

namespace pelr::actors {

enum class ChatMemoryError { kInvalidArguments, kOther };

// One message of the history: a role and the contents of its turns, in order.
struct HistoryMessage {
  domain::chat::ChatRole role = domain::chat::ChatRole::kUser;
  std::vector<std::string> parts;

  friend bool operator==(const HistoryMessage&, const HistoryMessage&) = default;
};

struct ChatHistory {
  std::string session_id;
  std::vector<HistoryMessage> messages;

  friend bool operator==(const ChatHistory&, const ChatHistory&) = default;
};

// Held for the life of the process: the command actor (through which the chat
// commands append turns) and the event store (from which loads read).
struct ChatMemory {
  CommandActor commands;
  std::shared_ptr<const store::SqlEventStore> store;
};

Result<ChatHistory> load_chat_memory(const ChatMemory& memory, std::string_view session_id);

}  // namespace pelr::actors
