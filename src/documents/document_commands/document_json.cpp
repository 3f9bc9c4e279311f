/*
 * Writes documents as JSON, one through its record or many through a writer that appends to a
 * single string. The writer splices stored extraction text into each object instead of decoding
 * it, so its output must match the record's key order, with the extraction last.
 */
#include "documents/document_commands/document_json.h"

#include "base/present_copy.h"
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

namespace pelr::documents {

void DocumentsJson::add(const readmodel::StoredDocument& stored) {
  const std::string record = json::write(stored.document);
  const std::size_t extraction = stored.extraction_json ? stored.extraction_json->size() : 0;
  // The 32 spare bytes cover the comma, the extraction key and the closing brace.
  base::make_room(out_, record.size() + extraction + 32);
  if (out_.size() > 1) out_ += ',';
  // The record without its extraction ends with the "}" that the extraction,
  // written last, would otherwise stand before.
  out_ += record;
  // With an extraction {"a":1}, a record ending in "} becomes ","extraction":{"a":1}}. This relies
  // on the record having been written without an extraction, or the key would appear twice.
  if (!stored.extraction_json) return;
  out_.pop_back();
  out_ += R"(,"extraction":)";
  out_ += *stored.extraction_json;
  out_ += '}';
}

// Closes the array and gives the string away, so the writer is finished after this; with nothing
// added the result is [].
std::string DocumentsJson::take() && {
  out_ += ']';
  return std::move(out_);
}

}  // namespace pelr::documents
