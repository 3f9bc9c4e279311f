#pragma once

// A cited document's text made ready once for checking many quotes against
// it: the thread read names one document in many citations, and checking
// each quote on its own would normalise the whole document again each time.
// Gives the verdict of domain/citations/quote_verification.h for every input.
//
// Pure; any thread.

#include <optional>
#include <string>

#include "domain/citations/citation_ref.h"
#include "domain/documents/extraction.h"

namespace pelr::chat {

struct CitedText {
  // The normalised paragraphs joined with nothing between, as UTF-8: a byte
  // match of one valid UTF-8 text in another starts and ends on character
  // boundaries, so it is a character match, and byte search is the fastest.
  std::string text;
  bool from_ocr = false;
};

// None for an outcome without text (a scan not read yet, a failed read).
std::optional<CitedText> cited_text(const domain::documents::ExtractionOutcome& outcome);

// The verdict on `citation`'s quote against `cited` (none: a document
// without text). The citation's document id is the caller's business.
domain::citations::VerificationStatus verify_cited_quote(
    const domain::citations::CitationRef& citation, const std::optional<CitedText>& cited);

}  // namespace pelr::chat
