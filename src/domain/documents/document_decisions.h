#pragma once

// The document decision: one `DocumentCommand` and the document's folded
// state in, exactly one event to append or a refusal out.
//
// Pure: no clock, no id generation. The command actor supplies the ids and
// times, rehydrates document_stream_id(id), calls the decision, appends the
// event and replies with the refusal's message unchanged.
//
// Conditions tested in this order:
//   AttachDocument    a document is attached  -> "document already attached"
//                     the stream was detached -> "document was detached; re-attaching
//                                                 the file mints a new document"
//                     else `attached` with every field of the command
//   DetachDocument    a document is attached  -> `detached` with its id
//                     else                    -> "document is not attached"
//   RecordExtraction  the stream was detached -> "document was detached; a removed
//                                                 document is not extracted"
//                     a document is attached  -> `extracted` with its id and a copy of
//                                                the extraction, whatever its outcome
//                     else                    -> "document is not attached"
// A detached stream is closed for good: re-attaching a file mints a new
// document and a new stream.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/documents/document_aggregate.h"
#include "domain/documents/document_event.h"
#include "domain/documents/document_kind.h"
#include "domain/documents/extraction.h"

namespace pelr::domain::documents {

struct AttachDocument {
  Uuid document_id;
  Uuid matter_id;
  std::string title;
  DocumentKind kind = DocumentKind::kPdf;
  std::string source_path;
  std::uint64_t size_bytes = 0;
  UtcTime attached_at;
};

struct DetachDocument {
  UtcTime detached_at;
};

struct RecordExtraction {
  Extraction extraction;
  UtcTime extracted_at;
};

using DocumentCommand = std::variant<AttachDocument, DetachDocument, RecordExtraction>;

// The refusals, with the messages above.
enum class DocumentError {
  kAlreadyAttached,
  kAttachAfterDetach,
  kNotAttached,
  kExtractAfterDetach,
};

Result<std::vector<DocumentEvent>> decide_document_command(const DocumentAggregate& state,
                                                           const DocumentCommand& command);

}  // namespace pelr::domain::documents
