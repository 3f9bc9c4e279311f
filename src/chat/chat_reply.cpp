/*
 * Runs the model call for a chat message, forwards its text as it arrives and records the outcome
 * as an assistant turn. spawn_chat_reply moves the ChatReply into a pool task, where
 * stream_chat_reply gives the client a callback that feeds the shared TokenSink and later reads
 * the gathered text back from it. Failure of the call is reduced to one optional error string,
 * which decides both the stored status and the final notification. Storing is tried before
 * announcing, and a failed store does not hold the announcement back.
 */
#include "chat/chat_reply.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "base/log.h"
#include "domain/citations/citation_block.h"
#include "host/runtime.h"

namespace pelr::chat {

namespace {

namespace chat = domain::chat;

using domain::citations::kCitationsOpen;

// The turn's error when the reply task itself broke down (the details go to
// the log, not to the lawyer).
constexpr std::string_view kReplyBroke =
    "the reply stopped because of an internal error; the details are in the log";

// The result of the send is dropped, so a reply runs on and is stored even when no one receives
// its notifications.
void publish(host::NotificationSender& notifications, host::Notification notification) {
  static_cast<void>(notifications.send(std::move(notification)));
}

}  // namespace

bool contains_citations_marker(std::string_view text) {
  return text.find(kCitationsOpen) != std::string_view::npos;
}

TokenSink::TokenSink(host::NotificationSender notifications, Uuid matter_id, Uuid message_id)
    : notifications_(std::move(notifications)), matter_id_(matter_id), message_id_(message_id) {}

void TokenSink::forward_chat_token(const providers::StreamEvent& event) {
  const auto* chunk = std::get_if<providers::MessageChunk>(&event);
  if (chunk == nullptr) return;
  const auto* text = std::get_if<providers::TextContent>(&chunk->content);
  if (text == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    // Taken before the append, so that a marker found by an earlier delta skips the search
    // altogether.
    const bool had_marker = marker_seen_;
    // Only the tail can newly complete a marker: the last marker-length-1
    // bytes before this delta, then the delta itself.
    const std::size_t tail = text_.size() - std::min(text_.size(), kCitationsOpen.size() - 1);
    text_ += text->text;
    if (!had_marker) {
      // The marker is 15 bytes, so the search starts at most 14 bytes before the new delta. With
      // 100 bytes held it starts at 86; with "Yes.<<<CITA" held (11 bytes) it starts at 0, and a
      // delta of "TIONS>>>" completes a marker that spans the join. Searching from the start each
      // time would cost more as the reply grows.
      marker_seen_ = contains_citations_marker(std::string_view(text_).substr(tail));
    }
    if (had_marker || marker_seen_) return;
  }
  // The lock is released by now, so a slow send does not block text(). The delta is published from
  // the event itself, because text_ may not be read without the lock.
  if (text->text.empty()) return;
  publish(notifications_, host::ChatToken{matter_id_, message_id_, text->text});
}

std::string TokenSink::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

chat::ChatMessage new_assistant_turn(const Uuid& message_id, const Uuid& matter_id,
                                     std::string text, std::string provider,
                                     std::optional<std::string> model,
                                     std::optional<std::string> error) {
  chat::ChatMessage message;
  message.id = message_id;
  message.matter_id = matter_id;
  message.role = chat::ChatRole::kAssistant;
  message.content = std::move(text);
  message.status = error ? chat::TurnStatus::kFailed : chat::TurnStatus::kCompleted;
  message.provider = std::move(provider);
  message.model = std::move(model);
  message.error = std::move(error);
  message.created_at = UtcTime::now();
  return message;
}

// The matter id is left out because AppendChatTurn carries it beside the turn, and the citations
// because the thread read derives them from the content.
chat::TurnAppended turn_of(const chat::ChatMessage& message) {
  return chat::TurnAppended{.message_id = message.id,
                            .role = message.role,
                            .content = message.content,
                            .status = message.status,
                            .provider = message.provider,
                            .model = message.model,
                            .error = message.error,
                            .created_at = message.created_at};
}

Result<void> append_chat_turn(const actors::CommandActor& commands, const Uuid& matter_id,
                              chat::TurnAppended turn) {
  return actors::ask_command(commands, actors::AppendChatTurn{matter_id, std::move(turn)});
}

void stream_chat_reply(ChatReply reply) {
  // Held here as well as in the callback, so the text that arrived before an error or a throw can
  // still be read once the call is over.
  std::shared_ptr<TokenSink> sink = reply.sink;
  std::optional<std::string> error;
  // Whatever breaks inside the call, the turn must still be stored and
  // announced: the page waits for the end of every reply it was promised.
  try {
    // The callback returns success for every event, so forwarding never gives the client a reason
    // to stop the stream. The stop reason is not looked at: a call that returns one counts as
    // completed, whichever it is.
    Result<providers::StopReason> ended =
        reply.client->stream(std::move(reply.request), {}, [sink](const providers::StreamEvent& e) {
          sink->forward_chat_token(e);
          return Result<void>();
        });
    if (!ended) error = ended.error().message();
  } catch (const std::exception& thrown) {
    base::log_error(base::kLogTargetPelr, "the chat reply task failed",
                    {{"matter_id", reply.matter_id.to_string()},
                     {"message_id", reply.message_id.to_string()},
                     {"error", thrown.what()}});
    error = std::string(kReplyBroke);
  } catch (...) {
    base::log_error(
        base::kLogTargetPelr, "the chat reply task failed",
        {{"matter_id", reply.matter_id.to_string()}, {"message_id", reply.message_id.to_string()}});
    error = std::string(kReplyBroke);
  }
  // The error is passed as a copy because it is tested again below to choose the notification.
  chat::ChatMessage message = new_assistant_turn(reply.message_id, reply.matter_id, sink->text(),
                                                 reply.provider, reply.model, error);

  // turn_of copies the message, which leaves it whole for the notification that follows.
  Result<void> stored = append_chat_turn(reply.commands, reply.matter_id, turn_of(message));
  if (!stored) {
    base::log_error(base::kLogTargetPelr,
                    "failed to append the assistant turn to the chat log; the reply already "
                    "reached the user and will not be retried",
                    {{"matter_id", reply.matter_id.to_string()},
                     {"message_id", reply.message_id.to_string()},
                     {"error", stored.error().message()}});
  }

  // This error speaks of the model call alone. A turn that could not be stored is still announced
  // as completed if the model call succeeded.
  if (error) {
    publish(reply.notifications, host::ChatFailed{reply.matter_id, std::move(message), *error});
  } else {
    publish(reply.notifications, host::ChatCompleted{reply.matter_id, std::move(message)});
  }
}

void spawn_chat_reply(ChatReply reply) {
  // The lambda is mutable so that the captured reply can be moved out; in a const call operator it
  // could not be.
  host::shared_task_pool().spawn(
      [reply = std::move(reply)]() mutable { stream_chat_reply(std::move(reply)); });
}

}  // namespace pelr::chat
