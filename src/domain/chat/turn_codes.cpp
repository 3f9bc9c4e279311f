/*
 * Converts chat roles and turn statuses to and from their text codes. The four functions hold no
 * codes themselves: both directions look in the same two tables, defined at the end and built on
 * first use, so writing and parsing cannot disagree.
 */
#include "domain/chat/turn_codes.h"

namespace pelr::domain::chat {

std::string_view chat_role_as_str(ChatRole role) {
  return json::Codec<ChatRole>::shape().name(role);
}

std::string_view turn_status_as_str(TurnStatus status) {
  return json::Codec<TurnStatus>::shape().name(status);
}

Result<ChatRole> parse_chat_role(std::string_view text) {
  return json::Codec<ChatRole>::shape().parse(text);
}

Result<TurnStatus> parse_turn_status(std::string_view text) {
  return json::Codec<TurnStatus>::shape().parse(text);
}

}  // namespace pelr::domain::chat

namespace pelr::json {

using namespace pelr::domain::chat;

const Enum<ChatRole>& Codec<ChatRole>::shape() {
  static const Enum<ChatRole> e{{"user", ChatRole::kUser}, {"assistant", ChatRole::kAssistant}};
  return e;
}

// A new enumerator needs an entry here, or it has no code to write or parse.
const Enum<TurnStatus>& Codec<TurnStatus>::shape() {
  static const Enum<TurnStatus> e{{"completed", TurnStatus::kCompleted},
                                  {"failed", TurnStatus::kFailed},
                                  {"cancelled", TurnStatus::kCancelled}};
  return e;
}

}  // namespace pelr::json
