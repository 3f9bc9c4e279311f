/*
 * Rebuilds a matter's conversation from its event stream on each call, keeping nothing between
 * calls. The id is parsed first, then the stream is read, cut at the last deletion and folded into
 * messages by role.
 */
#include "actors/chat_memory.h"

#include <algorithm>
#include <variant>

#include "domain/chat/chat_event.h"
#include "domain/stream_ids.h"
#include "store/read.h"

namespace pelr::actors {

namespace chat = domain::chat;

Result<ChatHistory> load_chat_memory(const ChatMemory& memory, std::string_view session_id) {
  Result<Uuid> matter_id = Uuid::parse(session_id);
  if (!matter_id) {
    return fail(
        ChatMemoryError::kInvalidArguments,
        "invalid tool arguments: session id is not a matter id: " + matter_id.error().message());
  }
  auto events = store::read_stream<chat::ChatEventCodec>(
      *memory.store, domain::chat_stream_id(*matter_id), store::StreamReadRange::all());
  if (!events) {
    return fail(ChatMemoryError::kOther,
                "reading the chat log failed: " + events.error().message());
  }

  auto last_deletion = std::find_if(events->rbegin(), events->rend(), [](const auto& stored) {
    return std::holds_alternative<chat::ThreadDeleted>(stored.data);
  });
  ChatHistory history{std::string(session_id), {}};
  // base() points just past the deletion found, or at begin() when there is none: for turn,
  // deletion, turn it starts at the third event.
  for (auto it = last_deletion.base(); it != events->end(); ++it) {
    const auto* turn = std::get_if<chat::TurnAppended>(&it->data);
    if (turn == nullptr || turn->status != chat::TurnStatus::kCompleted) continue;
    // Skipped turns do not split a run: user, failed assistant, user gives one user message with
    // two parts.
    if (history.messages.empty() || history.messages.back().role != turn->role) {
      history.messages.push_back({turn->role, {}});
    }
    history.messages.back().parts.push_back(turn->content);
  }
  return history;
}

}  // namespace pelr::actors
