#include "documents/document_commands/document_json.h"

#include "domain/documents/document_kind_json.h"
#include "domain/documents/extraction_json.h"

namespace pelr::json {

using readmodel::Document;

const Record<Document>& Codec<Document>::shape() {
  static const Record<Document> record{
      "Document",
      field("id", &Document::id),
      field("matterId", &Document::matter_id),
      field("title", &Document::title),
      field("kind", &Document::kind),
      field("sourcePath", &Document::source_path),
      field("sizeBytes", &Document::size_bytes),
      field("attachedAt", &Document::attached_at),
      field("extraction", &Document::extraction, omit_when_absent)};
  return record;
}

}  // namespace pelr::json
