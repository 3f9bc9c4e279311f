#pragma once

// The JSON of `DocumentKind`: "pdf" or "docx", read as exactly these texts
// (or as a one-key object naming one, per the value-enum rule).

#include <string_view>

#include "base/json/enum.h"
#include "base/result.h"
#include "domain/documents/document_kind.h"

namespace pelr::domain::documents {

std::string_view document_kind_as_str(DocumentKind kind);

// Fails with "unknown variant `{}`, expected `pdf` or `docx`".
Result<DocumentKind> parse_document_kind(std::string_view text);

}  // namespace pelr::domain::documents

template <>
struct pelr::json::Codec<pelr::domain::documents::DocumentKind> {
  static const Enum<pelr::domain::documents::DocumentKind>& shape();
};
