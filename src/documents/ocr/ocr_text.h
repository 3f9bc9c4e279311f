#pragma once

// The fixed transcription instruction sent with every OCR request, and the
// turning of a transcription into paragraphs.

#include <cstdint>
#include <string_view>
#include <vector>

#include "domain/documents/extraction.h"

namespace pelr::documents::ocr {

// Four paragraphs joined by two line feeds, 510 bytes of UTF-8.
extern const std::string_view kOcrPrompt;

// One paragraph per line of `text` that is not blank: lines end at a line
// feed (a carriage return before it dropped, a last line without one
// counted), each is trimmed of White_Space and kept only when something
// remains; the k-th kept line is {page, first_index + k, no clause number,
// the trimmed line}. White space inside a line stays. Pure.
std::vector<domain::documents::Paragraph> ocr_paragraphs(std::string_view text, std::uint32_t page,
                                                         std::uint32_t first_index);

}  // namespace pelr::documents::ocr
