/*
 * Holds the instruction sent with an OCR request and cuts the transcription that comes back into
 * numbered paragraphs.
 */
#include "documents/ocr/ocr_text.h"

#include <string>

#include "base/unicode.h"

namespace pelr::documents::ocr {

// ocr_paragraphs splits at every line feed, so it depends on the wording here that keeps each
// paragraph on one line.
const std::string_view kOcrPrompt =
    "Transcribe the text of this page exactly as it appears.\n\n"
    "Copy the words that are there. Do not summarise, describe, explain, translate, correct "
    "spelling, expand abbreviations, or add anything the page does not contain. Preserve the "
    "reading order and keep each paragraph on its own line.\n\n"
    "If part of the page is illegible, write [illegible] in its place rather than guessing at "
    "the words. If the page carries no text at all, reply with nothing.\n\n"
    "Reply with the transcription only — no preamble, no commentary.";

std::vector<domain::documents::Paragraph> ocr_paragraphs(std::string_view text, std::uint32_t page,
                                                         std::uint32_t first_index) {
  std::vector<domain::documents::Paragraph> paragraphs;
  std::uint32_t index = first_index;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a line feed `end` is npos, and `end + 1` would wrap to 0 and read the same text
    // forever, so the rest is emptied instead.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = base::trim_white_space(line);
    // A blank line uses up no index: "a", blank, "b" from first_index 5 become 5 and 6.
    if (line.empty()) continue;
    paragraphs.push_back({.page = page, .index = index++, .text = std::string(line)});
  }
  return paragraphs;
}

}  // namespace pelr::documents::ocr
