#pragma once

// The two value sets of a chat turn, with their codes: the same codes in the
// chat events, the chat read table's columns and the front end's chat message.
//
//   ChatRole    "user", "assistant"
//   TurnStatus  "completed", "failed", "cancelled"
//
// The turn writers set only completed or failed; cancelled is written and read
// like the others, and the chat history skips every turn that is not
// completed.

#include <cstdint>
#include <string_view>

#include "base/json/enum.h"
#include "base/result.h"

namespace pelr::domain::chat {

enum class ChatRole : std::uint8_t { kUser, kAssistant };

enum class TurnStatus : std::uint8_t { kCompleted, kFailed, kCancelled };

std::string_view chat_role_as_str(ChatRole role);
std::string_view turn_status_as_str(TurnStatus status);

// Exact codes only; another text fails with "unknown variant `{}`, expected
// `user` or `assistant`" (resp. "one of `completed`, `failed`, `cancelled`").
Result<ChatRole> parse_chat_role(std::string_view text);
Result<TurnStatus> parse_turn_status(std::string_view text);

}  // namespace pelr::domain::chat

template <>
struct pelr::json::Codec<pelr::domain::chat::ChatRole> {
  static const Enum<pelr::domain::chat::ChatRole>& shape();
};

template <>
struct pelr::json::Codec<pelr::domain::chat::TurnStatus> {
  static const Enum<pelr::domain::chat::TurnStatus>& shape();
};
