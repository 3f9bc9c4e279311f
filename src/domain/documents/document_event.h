#pragma once

// `DocumentEvent`: every change to an attached document, in the stream
// document_stream_id(id) with the aggregate kind "document". A stream holds
// one `Attached` first, then any number of `Extracted` (each replacing the
// last), and at most one `Detached` last; the decision keeps that order, the
// reader does not check it.
//
// Stored JSON, "type" first, fields in declared order, none optional:
//   {"type":"attached","document_id":...,"matter_id":...,"title":...,"kind":"pdf",
//    "source_path":...,"size_bytes":123,"attached_at":...}
//   {"type":"detached","document_id":...,"detached_at":...}
//   {"type":"extracted","document_id":...,"extraction":{...},"extracted_at":...}
// "size_bytes" reads the whole u64 range; "extraction" is the one form of
// extraction_json.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/tagged.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/documents/document_kind.h"
#include "domain/documents/document_kind_json.h"
#include "domain/documents/extraction.h"
#include "domain/documents/extraction_json.h"
#include "domain/event_codec.h"

namespace pelr::domain::documents {

struct Attached {
  Uuid document_id;  // the same id names the stream
  Uuid matter_id;
  std::string title;
  DocumentKind kind = DocumentKind::kPdf;
  // The file's path inside the matter's trusted folder, as given when attached.
  std::string source_path;
  std::uint64_t size_bytes = 0;
  UtcTime attached_at;

  friend bool operator==(const Attached&, const Attached&) = default;
};

struct Detached {
  Uuid document_id;
  UtcTime detached_at;

  friend bool operator==(const Detached&, const Detached&) = default;
};

struct Extracted {
  Uuid document_id;
  Extraction extraction;
  UtcTime extracted_at;  // when the command actor decided; the extraction has its own time

  friend bool operator==(const Extracted&, const Extracted&) = default;
};

using DocumentEvent = std::variant<Attached, Detached, Extracted>;

// The tagged JSON shape the store reads and writes (see above).
const json::TaggedEnum<DocumentEvent>& event_shape(const DocumentEvent*);

using DocumentEventCodec = JsonEventCodec<DocumentEvent, "document">;

}  // namespace pelr::domain::documents
