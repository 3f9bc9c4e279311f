#pragma once

// The JSON of an attached document as the document commands return it:
//
//   {"id":"…","matterId":"…","title":"Lease.pdf","kind":"pdf","sourcePath":"Lease.pdf",
//    "sizeBytes":48213,"attachedAt":"2025-03-01T09:15:00Z","extraction":{…}}
//
// Keys in this order; ids hyphenated in lower case; "extraction" is the
// latest Extraction in its one JSON form (domain/documents/extraction_json.h)
// and is left out, never null, while the document has none.

#include <string>

#include "base/json/record.h"
#include "readmodel/records.h"

template <>
struct pelr::json::Codec<pelr::readmodel::Document> {
  static const Record<pelr::readmodel::Document>& shape();
};

namespace pelr::documents {

// Writes a JSON array of documents, each as above, byte for byte what writing
// them with their extractions decoded would give. Each stored extraction is
// copied in as it stands: the read model writes that column only as an
// extraction's one JSON form (and rebuilds it so at every launch), which
// decoding and writing again reproduces exactly, so a data room's paragraphs
// are never parsed only to be written back.
class DocumentsJson {
 public:
  void add(const readmodel::StoredDocument& stored);
  std::string take() &&;

 private:
  std::string out_ = "[";
};

}  // namespace pelr::documents
