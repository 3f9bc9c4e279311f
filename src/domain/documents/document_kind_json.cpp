/*
 * Holds the kind names in one static table that serves both text conversions and the JSON codec,
 * so a new kind needs its entry there to be written or read.
 */
#include "domain/documents/document_kind_json.h"

namespace pelr::domain::documents {

std::string_view document_kind_as_str(DocumentKind kind) {
  return json::Codec<DocumentKind>::shape().name(kind);
}

Result<DocumentKind> parse_document_kind(std::string_view text) {
  return json::Codec<DocumentKind>::shape().parse(text);
}

}  // namespace pelr::domain::documents

namespace pelr::json {

using pelr::domain::documents::DocumentKind;

const Enum<DocumentKind>& Codec<DocumentKind>::shape() {
  static const Enum<DocumentKind> e{{"pdf", DocumentKind::kPdf}, {"docx", DocumentKind::kDocx}};
  return e;
}

}  // namespace pelr::json
