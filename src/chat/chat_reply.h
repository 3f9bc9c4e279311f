#pragma once

// The reply to one accepted chat message: a detached task that makes the
// model call, streams the reply's prose to the front end as chat-token
// notifications, stores the whole reply as the assistant turn, then announces
// the end once with chat-completed or chat-failed carrying the stored message.
//
// The model is asked to end its answer with a citation block; tokens stop at
// the delta that completes "<<<CITATIONS>>>" (that delta withheld whole), so
// the block reaches the front end only inside the final message. The block
// stays in the stored text; the thread read splits and checks it.
//
// Storing comes before the final notification, so a front end that reads the
// thread on chat-completed finds the turn. A reply that fails (connection,
// status, provider error) is stored as a failed turn with the text that had
// arrived and the error's text; so is a reply whose task throws (the log
// holds what was thrown). There is no cancellation, time-out of its own or
// retry (the client bounds the reply's size and time); a task cut off by the
// process exiting stores and announces nothing.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "actors/command_messages.h"
#include "base/result.h"
#include "base/uuid.h"
#include "domain/chat/chat_event.h"
#include "domain/chat/chat_message.h"
#include "host/notification.h"
#include "providers/model_client.h"

namespace pelr::chat {

// True when "<<<CITATIONS>>>" occurs anywhere in `text` (exact bytes).
bool contains_citations_marker(std::string_view text);

// What the client hands each reply event to. Shared by the reply task and
// the client for the length of one call; thread-safe.
class TokenSink {
 public:
  TokenSink(host::NotificationSender notifications, Uuid matter_id, Uuid message_id);

  // Appends a text delta to the reply text and publishes it as a chat-token,
  // unless the reply text held the marker before it or holds it now. Other
  // events and empty deltas publish nothing. Never fails: a publish that finds
  // no listener is ignored.
  void forward_chat_token(const providers::StreamEvent& event);

  // The reply text so far, whole.
  std::string text() const;

 private:
  host::NotificationSender notifications_;
  const Uuid matter_id_;
  const Uuid message_id_;
  mutable std::mutex mutex_;  // guards text_ and marker_seen_
  std::string text_;
  // Sticky once the marker has appeared: the text only ever grows.
  bool marker_seen_ = false;
};

// The assistant message of a finished reply: `text` untrimmed, status failed
// exactly when `error` is given, no citations, created now.
domain::chat::ChatMessage new_assistant_turn(const Uuid& message_id, const Uuid& matter_id,
                                             std::string text, std::string provider,
                                             std::optional<std::string> model,
                                             std::optional<std::string> error);

// The turnAppended event that records `message`.
domain::chat::TurnAppended turn_of(const domain::chat::ChatMessage& message);

// Stores a ready turn through the command actor and waits for it; the one way
// chat turns are stored. Errors: "actor is dead — cannot send message",
// "actor dropped reply sender without responding", or the actor's own text.
Result<void> append_chat_turn(const actors::CommandActor& commands, const Uuid& matter_id,
                              domain::chat::TurnAppended turn);

// Everything the reply task owns, handed over whole.
struct ChatReply {
  providers::ModelRequest request;
  std::string provider;
  std::string model;
  std::shared_ptr<const providers::ModelClient> client;
  std::shared_ptr<TokenSink> sink;
  actors::CommandActor commands;
  host::NotificationSender notifications;
  Uuid message_id;
  Uuid matter_id;
};

// The reply task, run to its end on the calling thread.
void stream_chat_reply(ChatReply reply);

// Starts stream_chat_reply on the shared task pool; nothing waits for it.
void spawn_chat_reply(ChatReply reply);

}  // namespace pelr::chat
