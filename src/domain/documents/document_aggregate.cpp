/*
 * Folds a document's events, applied in stream order, into its current state. The detached flag is
 * never cleared here, which lets decide_document_command tell a stream whose document was removed
 * from one that never had any, though document is empty in both.
 */
#include "domain/documents/document_aggregate.h"

#include "domain/overloaded.h"

namespace pelr::domain::documents {

void DocumentAggregate::apply(const DocumentEvent& event) {
  std::visit(overloaded{
                 [&](const Attached& e) {
                   document = DocumentRecord{.document_id = e.document_id,
                                             .matter_id = e.matter_id,
                                             .title = e.title,
                                             .kind = e.kind,
                                             .source_path = e.source_path,
                                             .size_bytes = e.size_bytes,
                                             .attached_at = e.attached_at,
                                             .extraction = std::nullopt};
                 },
                 [&](const Detached&) {
                   document.reset();
                   detached = true;
                 },
                 [&](const Extracted& e) {
                   // Without a document there is no record to hold the extraction, and
                   // dereferencing the empty optional would be undefined.
                   if (document) document->extraction = e.extraction;
                 },
             },
             event);
}

}  // namespace pelr::domain::documents
