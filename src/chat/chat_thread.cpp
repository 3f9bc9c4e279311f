#include "chat/chat_thread.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "chat/cited_text.h"
#include "domain/citations/citation_block.h"
#include "readmodel/chat_queries.h"
#include "readmodel/document_queries.h"

namespace pelr::chat {

namespace {

namespace dchat = domain::chat;
namespace citations = domain::citations;

citations::VerificationStatus verify(const citations::CitationRef& citation,
                                     const std::map<Uuid, std::optional<CitedText>>& texts) {
  if (!citation.document_id) return citations::VerificationStatus::kNotFound;
  auto found = texts.find(*citation.document_id);
  if (found == texts.end()) return citations::VerificationStatus::kNotFound;
  return verify_cited_quote(citation, found->second);
}

}  // namespace

Result<std::vector<dchat::ChatMessage>> get_chat_thread(const base::sqlite::Pool& read_pool,
                                                        const Uuid& matter_id) {
  auto messages = readmodel::list_chat_messages(read_pool, matter_id);
  if (!messages) return std::unexpected(std::move(messages.error()));

  std::vector<std::vector<citations::CitationRef>> parsed(messages->size());
  std::map<Uuid, std::optional<CitedText>> texts;
  for (std::size_t i = 0; i < messages->size(); ++i) {
    dchat::ChatMessage& message = (*messages)[i];
    if (message.role != dchat::ChatRole::kAssistant) continue;
    citations::SplitReply split = citations::split_citation_block(message.content);
    message.content = std::move(split.body);
    parsed[i] = std::move(split.citations);
    for (const citations::CitationRef& citation : parsed[i]) {
      if (citation.document_id) texts.try_emplace(*citation.document_id);
    }
  }

  for (auto& [document_id, text] : texts) {
    auto document = readmodel::find_document(read_pool, document_id);
    if (!document || !*document || !(*document)->extraction) continue;
    if ((*document)->matter_id != matter_id) continue;
    text = cited_text((*document)->extraction->outcome);
  }

  for (std::size_t i = 0; i < messages->size(); ++i) {
    dchat::ChatMessage& message = (*messages)[i];
    if (message.role != dchat::ChatRole::kAssistant) continue;
    message.citations.clear();
    for (citations::CitationRef& citation : parsed[i]) {
      citations::VerificationStatus verdict = verify(citation, texts);
      message.citations.push_back({std::move(citation), verdict});
    }
  }
  return messages;
}

}  // namespace pelr::chat
