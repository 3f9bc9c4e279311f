// A matter's chat turns and chat scope: ready events appended at the head of
// "chat-" + matter id (with the `chat_messages` rows) and "scope-" + matter id
// (no read table). Neither checks the matter, nor the scope's document ids.

#include <utility>

#include "actors/command_handlers.h"
#include "actors/command_patterns.h"
#include "domain/chat/scope_event.h"
#include "domain/stream_ids.h"
#include "readmodel/chat_rows.h"

namespace pelr::actors {

namespace chat = domain::chat;

Result<void> execute_chat_command(const CommandActorState& state, const Uuid& matter_id,
                                  chat::ChatEvent event) {
  return record_at_head<chat::ChatEventCodec>(
      state, domain::chat_stream_id(matter_id), HeadStream::kChat, std::move(event),
      [&](readmodel::RowWriter& rows, const auto& stored) {
        return readmodel::apply_chat_event(rows, matter_id, stored);
      },
      {kChatProjectionFailed, "matter_id", matter_id});
}

Result<void> handle(const CommandActorState& state, AppendChatTurn request) {
  return execute_chat_command(state, request.matter_id, std::move(request.event));
}

Result<void> handle(const CommandActorState& state, SetChatScope request) {
  auto stored = append_at_head<chat::ScopeEventCodec>(
      state, domain::scope_stream_id(request.matter_id), HeadStream::kScope,
      chat::ScopeChanged{std::move(request.document_ids)});
  if (!stored) return std::unexpected(std::move(stored.error()));
  return {};
}

}  // namespace pelr::actors
