#pragma once

#include <cstdint>
#include <string_view>

#include "documents/pdf/reading_limits.h"
#include "domain/documents/extraction.h"

namespace pelr::documents::pdf {

struct PdfText {
  domain::documents::ExtractionOutcome outcome;
  // The pages of the page tree (saturating); 0 when the file could not be loaded.
  std::uint32_t page_count = 0;
};

// Reads a PDF's text layer into numbered paragraphs with their pages and
// clause numbers, the running header and footer taken off the pages. The
// outcome is:
//  - `text`, also with no paragraphs for a PDF with neither text nor images;
//  - `noTextLayer` when no page has text but some page shows an image (a scan);
//  - `failed` "this PDF could not be read: {}" (page count 0),
//    "this PDF is password-protected; Pellarion cannot read its text" or
//    "this PDF's text could not be read: {}", MuPDF's description filling {};
//  - `failed` with too_much_memory_reason or too_long_reason when the reading
//    passed a bound of `limits` (the text kept counts against the memory
//    bound), with the page count when the page list was read, else 0.
// Never throws a MuPDF error; keeps no state between calls; any thread may
// call it, each call with its own MuPDF context.
PdfText extract_pdf_text(std::string_view bytes, const ReadingLimits& limits = {});

}  // namespace pelr::documents::pdf
