/*
 * Adapts four chat commands between JSON and the chat functions: arguments are read first, one
 * function is called, and its result becomes JSON text or an error. Reads go to the event store
 * and the read pool, while a scope change goes through the command actor. The bodies keep no state
 * between calls, and the constant table at the end ties each to its command name.
 */
#include "chat/chat_command_bodies.h"

#include <array>
#include <utility>
#include <vector>

#include "base/json/writer.h"
#include "chat/chat_scope.h"
#include "chat/chat_thread.h"
#include "chat/send_chat_message.h"
#include "readmodel/document_queries.h"

namespace pelr::chat {

namespace {

// The stored scope as set, or the default over the matter's documents.
Result<std::vector<Uuid>> chat_scope_ids(const host::AppState& state, const Uuid& matter_id) {
  auto scope = effective_chat_scope(*state.event_store, matter_id);
  if (!scope) return std::unexpected(std::move(scope.error()));
  // The test is on the optional and not on the list's length, so a stored empty list is returned
  // as empty and does not fall through to the default below.
  if (*scope) return std::move(**scope);
  auto documents = readmodel::list_documents_by_matter(state.read_pool, matter_id);
  if (!documents) return std::unexpected(std::move(documents.error()));
  // The default is worked out on each call and is not stored here, so it changes as the matter's
  // documents gain extracted text.
  return default_scope_ids(*documents);
}

Result<std::string> get_chat_scope_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto ids = chat_scope_ids(state, *matter_id);
  if (!ids) return fail(std::move(ids.error()));
  json::Writer w;
  w.begin_object();
  w.key("matterId");
  w.string(matter_id->to_string());
  w.key("documentIds");
  w.begin_array();
  // Ids are written in the order chat_scope_ids gives them, repeats included; an empty scope
  // yields an empty array, not null.
  for (const Uuid& id : *ids) w.string(id.to_string());
  w.end_array();
  w.end_object();
  return w.take();
}

Result<std::string> set_chat_scope_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto document_ids = args.required<std::vector<Uuid>>("documentIds");
  if (!document_ids) return fail(std::move(document_ids.error()));
  // The list is moved into the message, so document_ids must not be read after this point.
  return host::as_null(actors::ask_command(
      state.commands, actors::SetChatScope{*matter_id, std::move(*document_ids)}));
}

Result<std::string> send_chat_message_body(const json::Arguments& args,
                                           const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto content = args.required<std::string>("content");
  if (!content) return fail(std::move(content.error()));
  return host::as_json(send_chat_message(state, *matter_id, *content));
}

Result<std::string> get_chat_thread_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  return host::as_json(get_chat_thread(state.read_pool, *matter_id));
}

constexpr std::array kBodies{
    host::NamedCommand{"get_chat_scope", get_chat_scope_body},
    host::NamedCommand{"set_chat_scope", set_chat_scope_body},
    host::NamedCommand{"send_chat_message", send_chat_message_body},
    host::NamedCommand{"get_chat_thread", get_chat_thread_body},
};

}  // namespace

std::span<const host::NamedCommand> chat_command_bodies() {
  // The span refers to an array with static storage, so callers may keep it for the life of the
  // program.
  return kBodies;
}

}  // namespace pelr::chat
