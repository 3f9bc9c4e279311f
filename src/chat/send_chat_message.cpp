/*
 * Turns a typed message into a stored user turn and a running reply task. send_chat_message first
 * makes the checks that can refuse the message, then stores the turn, then gathers history,
 * documents and system prompt, and hands everything to spawn_chat_reply as one ChatReply. The
 * helpers above it choose the documents text and lay out the messages.
 */
#include "chat/send_chat_message.h"

#include <memory>
#include <utility>
#include <vector>

#include "actors/chat_memory.h"
#include "base/unicode.h"
#include "chat/chat_reply.h"
#include "chat/chat_scope.h"
#include "chat/citation_instructions.h"
#include "chat/role_parts.h"
#include "host/document_blocks.h"
#include "host/governing_law.h"
#include "host/job_routing.h"
#include "providers/system_prompt.h"
#include "readmodel/document_queries.h"

namespace pelr::chat {

namespace {

namespace dchat = domain::chat;
using host::render_document_blocks;
using providers::MessageRole;

enum class SendError { kEmptyMessage };

MessageRole message_role(dchat::ChatRole role) {
  // Whatever is not kUser goes out as an assistant message, so a new ChatRole value would need its
  // own case here.
  return role == dchat::ChatRole::kUser ? MessageRole::kUser : MessageRole::kAssistant;
}

// The documents text of the matter's scope, or none when no document in it
// renders.
Result<std::optional<std::string>> scoped_documents_text(const host::AppState& state,
                                                         const Uuid& matter_id) {
  auto documents = readmodel::list_documents_by_matter(state.read_pool, matter_id);
  if (!documents) return std::unexpected(std::move(documents.error()));
  auto scope = effective_chat_scope(*state.event_store, matter_id);
  if (!scope) return std::unexpected(std::move(scope.error()));
  std::vector<readmodel::Document> selected = documents_in_scope(std::move(*documents), *scope);
  return render_document_blocks(selected);
}

std::vector<providers::Message> conversation(std::string system_prompt,
                                             std::optional<std::string> documents_text,
                                             actors::ChatHistory history) {
  std::vector<RolePart> parts;
  parts.emplace_back(MessageRole::kSystem, text_part(std::move(system_prompt)));
  // The documents text is a user part placed straight after the system part. With a history of
  // user u1 and assistant a1, merging gives system [prompt], user [documents, u1], assistant [a1].
  if (documents_text) parts.emplace_back(MessageRole::kUser, text_part(std::move(*documents_text)));
  for (actors::HistoryMessage& message : history.messages) {
    for (std::string& text : message.parts) {
      parts.emplace_back(message_role(message.role), text_part(std::move(text)));
    }
  }
  return merge_role_parts(std::move(parts));
}

}  // namespace

Result<Uuid> send_chat_message(const host::AppState& state, const Uuid& matter_id,
                               const std::string& content) {
  if (base::trim_white_space(content).empty()) {
    return fail(SendError::kEmptyMessage, "a chat message cannot be empty");
  }
  // Routing comes before the append, so a refusal here leaves no user turn without a reply in the
  // log.
  auto job = host::build_job_client(state, domain::settings::ModelRole::kConversation);
  if (!job) return std::unexpected(std::move(job.error()));

  dchat::TurnAppended user_turn{.message_id = Uuid::new_v4(),
                                .role = dchat::ChatRole::kUser,
                                .content = content,
                                .status = dchat::TurnStatus::kCompleted,
                                .created_at = UtcTime::now()};
  if (auto stored = append_chat_turn(state.commands, matter_id, std::move(user_turn)); !stored) {
    return std::unexpected(std::move(stored.error()));
  }

  const std::string session_id = matter_id.to_string();
  // content is not handed to conversation(), so the new message can reach the model only through
  // this history. Loading it before the append above would leave the message out.
  auto history = actors::load_chat_memory(state.chat_memory, session_id);
  if (!history) return std::unexpected(std::move(history.error()));
  auto documents_text = scoped_documents_text(state, matter_id);
  if (!documents_text) return std::unexpected(std::move(documents_text.error()));

  // The extras are views, so governing_law has to stay alive until build_system_prompt has run.
  std::vector<std::string_view> extras;
  std::optional<std::string> governing_law =
      host::governing_law_preamble(state.read_pool, matter_id);
  if (governing_law) extras.push_back(*governing_law);
  // documents_text has two layers: the Result was checked above, and the inner optional says
  // whether there is text. It must be tested before the reply below moves the text away.
  if (*documents_text) extras.push_back(kCitationInstructions);
  std::string system_prompt = providers::build_system_prompt(extras);

  // The same id goes to the token sink, the reply and the caller, which ties the streamed tokens
  // to the message id returned here.
  const Uuid message_id = Uuid::new_v4();
  ChatReply reply{
      .request = {.tag = session_id,
                  .messages = conversation(std::move(system_prompt), std::move(*documents_text),
                                           std::move(*history))},
      .provider = job->routing.provider,
      .model = job->routing.model,
      .client = std::move(job->client),
      .sink = std::make_shared<TokenSink>(state.notifications, matter_id, message_id),
      .commands = state.commands,
      .notifications = state.notifications,
      .message_id = message_id,
      .matter_id = matter_id,
  };
  spawn_chat_reply(std::move(reply));
  return message_id;
}

}  // namespace pelr::chat
