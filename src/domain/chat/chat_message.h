#pragma once

// `ChatMessage`: one turn of a matter's chat thread as it is read back from
// the chat read table and handed to the front end (the thread, and the
// completion and failure notifications of a reply).
//
// JSON, keys in this order, compact:
//   {"id":...,"matterId":...,"role":"assistant","content":...,"status":"completed",
//    "provider":...,"model":...,"error":...,"citations":[...],"createdAt":...}
// "provider", "model" and "error" are left out when absent, never null;
// "citations" is always an array of VerifiedCitation objects, possibly empty;
// "createdAt" is RFC 3339 in UTC ending in "Z". Read with the record rules of
// base/json/record.h (any key order, unknown keys skipped).
//
// Plain value; any thread.

#include <optional>
#include <string>
#include <vector>

#include "base/json/record.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/chat/turn_codes.h"
#include "domain/citations/citation_ref.h"
#include "domain/citations/citation_ref_json.h"

namespace pelr::domain::chat {

struct ChatMessage {
  Uuid id;  // the turn's message id
  Uuid matter_id;
  ChatRole role = ChatRole::kUser;
  std::string content;
  TurnStatus status = TurnStatus::kCompleted;
  std::optional<std::string> provider;
  std::optional<std::string> model;
  std::optional<std::string> error;
  // Stored turns carry none; the thread fills an assistant turn's citations
  // from its reply text when it is read.
  std::vector<citations::VerifiedCitation> citations;
  UtcTime created_at;
  friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

}  // namespace pelr::domain::chat

template <>
struct pelr::json::Codec<pelr::domain::chat::ChatMessage> {
  static const Record<pelr::domain::chat::ChatMessage>& shape();
};
