/*
 * Turns a file's bytes into an Extraction by checking the size, then handing them to the DOCX or
 * the PDF reader. Failures the readers report and exceptions they throw both end as a failed
 * outcome, so callers handle one result type.
 */
#include "documents/extract.h"

#include <fmt/format.h>

#include "documents/docx/text.h"
#include "documents/pdf/extract.h"

namespace pelr::documents {

namespace {

using domain::documents::DocumentKind;
using domain::documents::Extraction;
using domain::documents::FailedOutcome;
using domain::documents::TextOutcome;

constexpr std::uint64_t kMebibyte = 1024 * 1024;

Extraction read_text(const std::string& bytes, DocumentKind kind, UtcTime extracted_at,
                     const pdf::ReadingLimits& limits) {
  if (bytes.size() > kMaxDocumentBytes) {
    return {0, FailedOutcome{too_large_reason(bytes.size())}, extracted_at};
  }
  // Any kind other than kDocx falls through to the PDF reader, so a new kind needs its own branch
  // here.
  if (kind == DocumentKind::kDocx) {
    auto paragraphs = docx::extract_docx_text(bytes);
    if (!paragraphs) return {0, FailedOutcome{paragraphs.error().message()}, extracted_at};
    return {0, TextOutcome{std::move(*paragraphs), std::nullopt, std::nullopt}, extracted_at};
  }
  pdf::PdfText text = pdf::extract_pdf_text(bytes, limits);
  return {text.page_count, std::move(text.outcome), extracted_at};
}

}  // namespace

std::string too_large_reason(std::uint64_t size) {
  // Rounding up makes 67108865 bytes, one over the limit, read as 65 MB rather than 64.
  return fmt::format("too large to process ({} MB); the limit is {} MB",
                     size / kMebibyte + (size % kMebibyte != 0 ? 1 : 0),
                     kMaxDocumentBytes / kMebibyte);
}

Extraction extract_document_text(std::string bytes, DocumentKind kind, UtcTime extracted_at,
                                 const pdf::ReadingLimits& limits) {
  try {
    Extraction extraction = read_text(bytes, kind, extracted_at, limits);
    // Swapping with an empty string gives up the buffer, where clear() could keep its capacity.
    std::string().swap(bytes);
    return extraction;
  } catch (...) {
    std::string().swap(bytes);
    return {
        0, FailedOutcome{"the file could not be read \u2014 it appears to be corrupt or malformed"},
        extracted_at};
  }
}

}  // namespace pelr::documents
