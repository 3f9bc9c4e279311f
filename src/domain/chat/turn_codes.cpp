#include "domain/chat/turn_codes.h"

namespace pelr::domain::chat {

std::string_view chat_role_as_str(ChatRole role) {
  return json::Codec<ChatRole>::spec().name(role);
}

std::string_view turn_status_as_str(TurnStatus status) {
  return json::Codec<TurnStatus>::spec().name(status);
}

Result<ChatRole> parse_chat_role(std::string_view text) {
  return json::Codec<ChatRole>::spec().parse(text);
}

Result<TurnStatus> parse_turn_status(std::string_view text) {
  return json::Codec<TurnStatus>::spec().parse(text);
}

}  // namespace pelr::domain::chat

namespace pelr::json {

using namespace pelr::domain::chat;

const Enum<ChatRole>& Codec<ChatRole>::spec() {
  static const Enum<ChatRole> e{{"user", ChatRole::kUser}, {"assistant", ChatRole::kAssistant}};
  return e;
}

const Enum<TurnStatus>& Codec<TurnStatus>::spec() {
  static const Enum<TurnStatus> e{{"completed", TurnStatus::kCompleted},
                                  {"failed", TurnStatus::kFailed},
                                  {"cancelled", TurnStatus::kCancelled}};
  return e;
}

}  // namespace pelr::json
