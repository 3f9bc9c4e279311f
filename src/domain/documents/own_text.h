#pragma once

// Which documents the model-using features work from without being told:
// those whose latest extraction read the file's own text (outcome text). The
// default chat scope and a draft run keep exactly these. Transcribed text
// (outcome ocr) is left out of them, as are scans without text, failed and
// never-extracted documents; a lawyer may still tick an OCR'd document into
// the chat scope, and chat then gives it to the model. A comparison table's
// rows take OCR'd documents too (readable_text.h).
//
// Pure; any thread.

#include <optional>
#include <variant>

#include "domain/documents/extraction.h"

namespace pelr::domain::documents {

inline bool has_own_text(const std::optional<Extraction>& extraction) {
  return extraction && std::holds_alternative<TextOutcome>(extraction->outcome);
}

}  // namespace pelr::domain::documents
