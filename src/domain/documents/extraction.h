#pragma once

// The result of reading one attached document's text. The PDF reader, the
// DOCX reader and OCR of scans produce it; the document's `extracted` event
// carries it whole, the documents read row keeps the latest one, and chat,
// tables, drafting and the citation checks read its paragraphs.
//
// Plain values: each record owns its strings and lists, a copy is a deep copy,
// and nothing changes a record once it is made. Any thread may use them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/utc_time.h"

namespace pelr::domain::documents {

// One paragraph of a document's text.
struct Paragraph {
  // The 1-based page of a PDF paragraph (a paragraph never spans two pages);
  // 0 for every DOCX paragraph.
  std::uint32_t page = 0;
  // Position in the outcome's paragraph list, from 0 with no gap (saturating).
  std::uint32_t index = 0;
  // The clause or list number: a PDF paragraph's heading marker (which stays
  // part of `text`), a DOCX paragraph's list label (which is not part of
  // `text`); absent when there is none.
  std::optional<std::string> clause_number;
  // Never empty.
  std::string text;

  bool operator==(const Paragraph&) const = default;
};

// The file had a text layer (PDF) or a body (DOCX). An empty paragraph list is
// valid. The running lines are set only by the PDF reader: each is the text of
// the repeated page-top or page-bottom paragraph removed from the pages.
struct TextOutcome {
  std::vector<Paragraph> paragraphs;
  std::optional<std::string> running_header;
  std::optional<std::string> running_footer;

  bool operator==(const TextOutcome&) const = default;
};

// Paragraphs transcribed from page images by a vision model.
struct OcrOutcome {
  std::vector<Paragraph> paragraphs;
  // "provider/model".
  std::string engine;
  std::optional<std::uint8_t> mean_confidence;

  bool operator==(const OcrOutcome&) const = default;
};

// A PDF with no text on any page but an image on at least one: a scan, which
// OCR may transcribe later.
struct NoTextLayerOutcome {
  bool operator==(const NoTextLayerOutcome&) const = default;
};

// Reading failed; `reason` is one sentence shown to the lawyer unchanged. It
// carries no paragraphs.
struct FailedOutcome {
  std::string reason;

  bool operator==(const FailedOutcome&) const = default;
};

// The persisted tags, in this order: "text", "ocr", "noTextLayer", "failed".
using ExtractionOutcome = std::variant<TextOutcome, OcrOutcome, NoTextLayerOutcome, FailedOutcome>;

struct Extraction {
  // Pages of a PDF as its page tree lists them (saturating); 0 for a DOCX, for
  // a file over the size limit, for a PDF the reader cannot load and when the
  // extraction task fails.
  std::uint32_t page_count = 0;
  ExtractionOutcome outcome;
  // When the file had been read and the extraction work was about to start;
  // set by the command that read the file.
  UtcTime extracted_at;

  bool operator==(const Extraction&) const = default;
};

}  // namespace pelr::domain::documents
