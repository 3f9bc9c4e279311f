/*
 * Describes the JSON form of the chat events in one table, built on the first call and shared
 * afterwards; the pointer parameter is never read, its type alone picks the overload.
 */
#include "domain/chat/chat_event.h"

namespace pelr::domain::chat {

using namespace pelr::json;

const TaggedEnum<ChatEvent>& event_shape(const ChatEvent*) {
  // The keys are stored text, so renaming one changes which saved events can be read.
  static const TaggedEnum<ChatEvent> e{
      {.name = "ChatEvent"},
      variant<TurnAppended>(
          "turnAppended", "TurnAppended", field("message_id", &TurnAppended::message_id),
          field("role", &TurnAppended::role), field("content", &TurnAppended::content),
          field("status", &TurnAppended::status), field("provider", &TurnAppended::provider),
          field("model", &TurnAppended::model), field("error", &TurnAppended::error),
          field("created_at", &TurnAppended::created_at)),
      variant<ThreadDeleted>("threadDeleted", "ThreadDeleted",
                             field("deleted_at", &ThreadDeleted::deleted_at)),
  };
  return e;
}

}  // namespace pelr::domain::chat
