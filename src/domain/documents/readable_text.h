#pragma once

// Which documents a comparison table reads: those whose latest extraction
// holds text, whether the file's own (outcome text) or transcribed from a
// scan (outcome ocr): a lawyer who had a scan read expects it compared with
// the rest. Scans without text, failed and never-extracted documents have
// nothing to read and stay out. The default chat scope and drafts keep
// the narrower rule of own_text.h.
//
// Pure; any thread.

#include <optional>
#include <variant>

#include "domain/documents/extraction.h"

namespace pelr::domain::documents {

inline bool has_readable_text(const std::optional<Extraction>& extraction) {
  return extraction && (std::holds_alternative<TextOutcome>(extraction->outcome) ||
                        std::holds_alternative<OcrOutcome>(extraction->outcome));
}

}  // namespace pelr::domain::documents
