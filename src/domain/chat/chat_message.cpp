/*
 * Maps a chat message to the JSON keys the front end sees, through one record built on the first
 * call and shared afterwards.
 */
#include "domain/chat/chat_message.h"

namespace pelr::json {

using namespace pelr::domain::chat;

const Record<ChatMessage>& Codec<ChatMessage>::shape() {
  // citations has no omit_when_absent, so an empty list is still written as an array, unlike the
  // three optional texts. Keys are camelCase here, where the chat events store created_at in snake
  // case.
  static const Record<ChatMessage> r{"ChatMessage",
                                     field("id", &ChatMessage::id),
                                     field("matterId", &ChatMessage::matter_id),
                                     field("role", &ChatMessage::role),
                                     field("content", &ChatMessage::content),
                                     field("status", &ChatMessage::status),
                                     field("provider", &ChatMessage::provider, omit_when_absent),
                                     field("model", &ChatMessage::model, omit_when_absent),
                                     field("error", &ChatMessage::error, omit_when_absent),
                                     field("citations", &ChatMessage::citations),
                                     field("createdAt", &ChatMessage::created_at)};
  return r;
}

}  // namespace pelr::json
