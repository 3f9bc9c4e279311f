/*
 * Weighs one command against the folded state and returns either a single event or a refusal,
 * changing nothing itself. The event must be applied to the aggregate before the next decision, or
 * a repeated attach would be accepted twice.
 */
#include "domain/documents/document_decisions.h"

#include "domain/overloaded.h"

namespace pelr::domain::documents {
namespace {

using Events = std::vector<DocumentEvent>;

std::unexpected<Error> not_attached() {
  return fail(DocumentError::kNotAttached, "document is not attached");
}

}  // namespace

Result<std::vector<DocumentEvent>> decide_document_command(const DocumentAggregate& state,
                                                           const DocumentCommand& command) {
  // Each handler spells out its return type because a refusal and an event list would otherwise
  // deduce different types, which std::visit does not accept.
  return std::visit(
      overloaded{
          [&](const AttachDocument& c) -> Result<Events> {
            if (state.document) {
              return fail(DocumentError::kAlreadyAttached, "document already attached");
            }
            if (state.detached) {
              return fail(DocumentError::kAttachAfterDetach,
                          "document was detached; re-attaching the file mints a new document");
            }
            return Events{Attached{c.document_id, c.matter_id, c.title, c.kind, c.source_path,
                                   c.size_bytes, c.attached_at}};
          },
          [&](const DetachDocument& c) -> Result<Events> {
            // A second detach is refused here too, since the first one emptied document.
            if (!state.document) return not_attached();
            return Events{Detached{state.document->document_id, c.detached_at}};
          },
          [&](const RecordExtraction& c) -> Result<Events> {
            // Comes before the missing-document test because a detached stream normally has no
            // document either and would get the less specific refusal.
            if (state.detached) {
              return fail(DocumentError::kExtractAfterDetach,
                          "document was detached; a removed document is not extracted");
            }
            if (!state.document) return not_attached();
            return Events{Extracted{state.document->document_id, c.extraction, c.extracted_at}};
          },
      },
      command);
}

}  // namespace pelr::domain::documents
