/*
 * Turns chat events into changes of the chat_messages table. apply_chat_event picks the statement
 * by the event's variant and runs exactly one through the RowWriter. What it writes is what
 * decode_chat_message_row later parses, so the two must change together.
 */
#include "readmodel/chat_rows.h"

#include <cstdint>
#include <string>

#include "base/json/codec.h"
#include "domain/overloaded.h"

namespace pelr::readmodel {

namespace {

namespace chat = domain::chat;

// Eleven columns and eleven placeholders, bound by position: a column added here needs its value
// at the same place in apply_chat_event.
constexpr std::string_view kInsertTurn =
    "INSERT OR REPLACE INTO chat_messages\n"
    "                 (id, matter_id, role, content, status, provider, model, error,\n"
    "                  citations, created_at, seq)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kDeleteThread = "DELETE FROM chat_messages WHERE matter_id = ?";

}  // namespace

Result<void> apply_chat_event(RowWriter& rows, const Uuid& matter_id,
                              const store::StoredEvent<chat::ChatEvent>& event) {
  const std::string matter = matter_id.to_string();
  return std::visit(
      domain::overloaded{
          [&](const chat::TurnAppended& e) {
            // The version becomes seq, the key list_chat_messages sorts by.
            return rows.run(kInsertTurn,
                            {e.message_id.to_string(), matter, json::write(e.role), e.content,
                             json::write(e.status), text_or_null(e.provider), text_or_null(e.model),
                             text_or_null(e.error), "[]", e.created_at.to_rfc3339_offset(),
                             std::int64_t{event.version}});
          },
          [&](const chat::ThreadDeleted&) { return rows.run(kDeleteThread, {matter}); },
      },
      event.data);
}

}  // namespace pelr::readmodel
