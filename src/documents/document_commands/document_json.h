#pragma once

// The JSON of an attached document as the document commands return it:
//
//   {"id":"…","matterId":"…","title":"Lease.pdf","kind":"pdf","sourcePath":"Lease.pdf",
//    "sizeBytes":48213,"attachedAt":"2025-03-01T09:15:00Z","extraction":{…}}
//
// Keys in this order; ids hyphenated in lower case; "extraction" is the
// latest Extraction in its one JSON form (domain/documents/extraction_json.h)
// and is left out, never null, while the document has none.

#include "base/json/record.h"
#include "readmodel/records.h"

template <>
struct pelr::json::Codec<pelr::readmodel::Document> {
  static const Record<pelr::readmodel::Document>& shape();
};
