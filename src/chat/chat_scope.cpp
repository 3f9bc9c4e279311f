/*
 * Decides which documents a chat draws on: one function reads the stored choice from the event
 * log, and the other two apply the default or that choice to a list of documents.
 */
#include "chat/chat_scope.h"

#include <algorithm>
#include <variant>

#include "domain/chat/scope_event.h"
#include "domain/documents/own_text.h"
#include "domain/stream_ids.h"
#include "store/read.h"

namespace pelr::chat {

Result<std::optional<std::vector<Uuid>>> effective_chat_scope(const store::SqlEventStore& store,
                                                              const Uuid& matter_id) {
  auto events = store::read_stream<domain::chat::ScopeEventCodec>(
      store, domain::scope_stream_id(matter_id), store::StreamReadRange::all());
  if (!events) return std::unexpected(std::move(events.error()));
  if (events->empty()) return std::optional<std::vector<Uuid>>();
  // Each event holds a complete list, so the last one decides alone and earlier ones are not
  // merged in.
  return std::get<domain::chat::ScopeChanged>(events->back().data).document_ids;
}

std::vector<Uuid> default_scope_ids(std::span<const readmodel::Document> documents) {
  std::vector<Uuid> ids;
  for (const readmodel::Document& document : documents) {
    if (domain::documents::has_own_text(document.extraction)) ids.push_back(document.id);
  }
  return ids;
}

std::vector<readmodel::Document> documents_in_scope(std::vector<readmodel::Document> documents,
                                                    const std::optional<std::vector<Uuid>>& scope) {
  std::erase_if(documents, [&](const readmodel::Document& document) {
    if (!scope) return !domain::documents::has_own_text(document.extraction);
    // A stored scope is matched by id alone, so a chosen document stays in even without extracted
    // text. Scope [C, A, A] over documents A, B, C gives A, C.
    return std::find(scope->begin(), scope->end(), document.id) == scope->end();
  });
  return documents;
}

}  // namespace pelr::chat
