#pragma once

// Which documents the model-using features work from by default: those whose
// latest extraction read the file's own text (outcome text). The default chat
// scope, a draft run and a comparison table's rows all keep exactly these.
// Transcribed text (outcome ocr) is left out of them, as are scans without
// text, failed and never-extracted documents; a chat scope the user stored
// may still name an OCR'd document, and chat then gives it to the model.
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
