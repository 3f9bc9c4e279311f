#pragma once

#include <functional>
#include <span>
#include <vector>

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

// The status `verify_quotes_in_runs` gives each citation, in order, checked against
// one document: the document is normalised once and all quotes are searched for in
// one pass over it, so checking an answer's or a table's quotes costs one reading of
// the document rather than one per quote. `document_id` is not consulted.
[[nodiscard]] std::vector<VerificationStatus> verify_quotes_in_document(
    std::span<const CitationRef> citations, const documents::ExtractionOutcome& outcome);

// The extraction outcome of a cited document, or null when there is none to check
// against (unknown document, nothing extracted yet).
using OutcomeLookup = std::function<const documents::ExtractionOutcome*(const Uuid&)>;

// The status of each citation, in order, each checked against the document its
// `document_id` names: each document is looked up and normalised once per call,
// however many citations name it. A citation without a document, or whose document
// the lookup does not give, is kNotFound.
[[nodiscard]] std::vector<VerificationStatus> verify_cited_quotes(
    std::span<const CitationRef> citations, const OutcomeLookup& outcome_of);

}  // namespace pelr::domain::citations
