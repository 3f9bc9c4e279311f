#pragma once

// `DocumentAggregate`: a document's state folded from its stream, what the
// document decision works on.
//
// `Attached` makes the document present (replacing an earlier record, with no
// extraction); `Extracted` replaces the extraction of a present document and
// does nothing to an absent one; `Detached` makes it absent and sets
// `detached`, which stays true for the life of the stream, even across a later
// `Attached`. Document ids inside the events are not compared with the
// record's.

#include <cstdint>
#include <optional>
#include <string>

#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/documents/document_event.h"
#include "domain/documents/document_kind.h"
#include "domain/documents/extraction.h"

namespace pelr::domain::documents {

struct DocumentRecord {
  Uuid document_id;
  Uuid matter_id;
  std::string title;
  DocumentKind kind = DocumentKind::kPdf;
  std::string source_path;
  std::uint64_t size_bytes = 0;
  UtcTime attached_at;
  std::optional<Extraction> extraction;

  friend bool operator==(const DocumentRecord&, const DocumentRecord&) = default;
};

struct DocumentAggregate {
  using Codec = DocumentEventCodec;

  std::optional<DocumentRecord> document;
  bool detached = false;

  void apply(const DocumentEvent& event);

  friend bool operator==(const DocumentAggregate&, const DocumentAggregate&) = default;
};

}  // namespace pelr::domain::documents
