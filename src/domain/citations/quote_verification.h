#pragma once

#include "domain/citations/citation_ref.h"
#include "domain/documents/extraction.h"

namespace pelr::domain::citations {

// Checks a citation's quoted passage against the text extracted from the cited
// document; which document that is (`document_id`) is the caller's business. The
// quote is cut at "..." and "…", and every piece must occur, after normalisation
// (text_normalization.h), somewhere in the document's paragraphs joined with
// nothing between them: pieces may come in any order, overlap, or run across
// paragraphs. Found in a text layer gives kVerified, in OCR text kVerifiedFromOcr;
// no span, no piece with a letter or digit, no text (a scan not yet read, a failed
// read) or any piece missing gives kNotFound. Pure; keeps nothing between calls;
// any thread.
[[nodiscard]] VerificationStatus verify_quotes_in_runs(const CitationRef& citation,
                                                       const documents::ExtractionOutcome& outcome);

}  // namespace pelr::domain::citations
