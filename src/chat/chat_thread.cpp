/*
 * Builds the displayed thread in two passes over the messages. The first cuts the citation block
 * off assistant turns and gathers the citations in one flat list; the cited documents are then
 * loaded and the quotes checked together. The second pass hands each turn its own slice of the
 * list with the matching verdicts, so the list must keep its order and length between the passes.
 */
#include "chat/chat_thread.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/citations/citation_block.h"
#include "domain/citations/quote_verification.h"
#include "readmodel/chat_queries.h"
#include "readmodel/document_queries.h"

namespace pelr::chat {

namespace dchat = domain::chat;
namespace citations = domain::citations;

Result<std::vector<dchat::ChatMessage>> get_chat_thread(const base::sqlite::Pool& read_pool,
                                                        const Uuid& matter_id) {
  auto messages = readmodel::list_chat_messages(read_pool, matter_id);
  if (!messages) return std::unexpected(std::move(messages.error()));

  // Every citation of the thread in one list, so that each cited document is
  // read and normalised once however many turns quote it.
  std::vector<citations::CitationRef> cited;
  std::vector<std::size_t> first_citation(messages->size(), 0);
  std::map<Uuid, std::optional<readmodel::Document>> documents;
  for (std::size_t i = 0; i < messages->size(); ++i) {
    dchat::ChatMessage& message = (*messages)[i];
    // Recorded before the role test, so user turns have a start too and the next entry always
    // marks a turn's end. An assistant turn with 2 citations, a user turn and an assistant turn
    // with 3 give starts 0, 2, 2; the last slice ends at the list's size, 5.
    first_citation[i] = cited.size();
    if (message.role != dchat::ChatRole::kAssistant) continue;
    citations::SplitReply split = citations::split_citation_block(message.content);
    message.content = std::move(split.body);
    for (citations::CitationRef& citation : split.citations) {
      // Repeated ids share one empty slot. A citation without a document id gets no slot but still
      // joins the list, so it receives a verdict.
      if (citation.document_id) documents.try_emplace(*citation.document_id);
      cited.push_back(std::move(citation));
    }
  }

  for (auto& [document_id, document] : documents) {
    auto found = readmodel::find_document(read_pool, document_id);
    // A document of another matter was never in this chat's scope: its quotes
    // are not found here, whatever that document says.
    if (!found || !*found || (*found)->matter_id != matter_id) continue;
    document = std::move(**found);
  }
  // Gives null when the document was not loaded or has no extraction. Otherwise the pointer leads
  // into the documents map, which must stay unchanged while the quotes are checked.
  const auto outcome_of = [&](const Uuid& id) -> const domain::documents::ExtractionOutcome* {
    auto found = documents.find(id);
    if (found == documents.end() || !found->second || !found->second->extraction) return nullptr;
    return &found->second->extraction->outcome;
  };
  std::vector<citations::VerificationStatus> verdicts =
      citations::verify_cited_quotes(cited, outcome_of);

  for (std::size_t i = 0; i < messages->size(); ++i) {
    dchat::ChatMessage& message = (*messages)[i];
    if (message.role != dchat::ChatRole::kAssistant) continue;
    const std::size_t end = i + 1 < messages->size() ? first_citation[i + 1] : cited.size();
    message.citations.clear();
    for (std::size_t c = first_citation[i]; c < end; ++c) {
      message.citations.push_back({std::move(cited[c]), verdicts[c]});
    }
  }
  return messages;
}

}  // namespace pelr::chat
