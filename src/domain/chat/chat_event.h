#pragma once

// `ChatEvent`: the events of a matter's chat thread, in the stream
// chat_stream_id(matter id) with the aggregate kind "chat", one event per
// append. The stream has no aggregate: readers fold it themselves, and a
// thread is the run of turns after the last `ThreadDeleted`.
//
// Stored JSON, "type" first, fields in declared order:
//   {"type":"turnAppended","message_id":...,"role":"user","content":...,
//    "status":"completed","provider":null,"model":null,"error":null,"created_at":...}
//   {"type":"threadDeleted","deleted_at":...}
// "provider", "model" and "error" are always written, null when absent;
// missing or null read as absent, and an empty text is an empty text.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/tagged.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/chat/turn_codes.h"
#include "domain/event_codec.h"

namespace pelr::domain::chat {

struct TurnAppended {
  // The turn's id, also the chat message's id in the read table and the front
  // end.
  Uuid message_id;
  ChatRole role = ChatRole::kUser;
  // The whole text, possibly empty; an assistant turn's reply as streamed,
  // citation block included; a failed reply's text up to the failure.
  std::string content;
  TurnStatus status = TurnStatus::kCompleted;
  std::optional<std::string> provider;  // assistant turns only
  std::optional<std::string> model;     // assistant turns only
  std::optional<std::string> error;     // failed assistant turns only
  UtcTime created_at;

  friend bool operator==(const TurnAppended&, const TurnAppended&) = default;
};

struct ThreadDeleted {
  UtcTime deleted_at;

  friend bool operator==(const ThreadDeleted&, const ThreadDeleted&) = default;
};

using ChatEvent = std::variant<TurnAppended, ThreadDeleted>;

// The tagged JSON shape the store reads and writes (see above).
const json::TaggedEnum<ChatEvent>& event_shape(const ChatEvent*);

using ChatEventCodec = JsonEventCodec<ChatEvent, "chat">;

}  // namespace pelr::domain::chat
