/*
 * Rebuilds paragraphs from the lines of a page by gathering them in one buffer, which is emptied
 * into the result at each blank line, before each line with a heading marker, and at the end.
 */
#include "documents/pdf/page_paragraphs.h"

#include "base/unicode.h"
#include "documents/pdf/heading_marker.h"
#include "documents/white_space.h"

namespace pelr::documents::pdf {

namespace {

// The buffer is cleared even when it held nothing to keep, so repeated blank lines add no
// paragraph.
void flush_paragraph(std::string& buffer, std::vector<std::string>& paragraphs) {
  std::string text = collapse_white_space(buffer);
  buffer.clear();
  if (!text.empty()) paragraphs.push_back(std::move(text));
}

}  // namespace

std::vector<std::string> page_paragraphs(std::string_view page_text) {
  std::vector<std::string> paragraphs;
  std::string buffer;
  while (!page_text.empty()) {
    std::size_t end = page_text.find('\n');
    std::string_view line = page_text.substr(0, end);
    page_text.remove_prefix(end == std::string_view::npos ? page_text.size() : end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    line = base::trim_white_space(line);
    if (line.empty()) {
      flush_paragraph(buffer, paragraphs);
      continue;
    }
    // Flushing before the line is appended makes the marker open the new paragraph.
    if (parse_heading_marker(line)) flush_paragraph(buffer, paragraphs);
    if (!buffer.empty() && !buffer.ends_with('-')) buffer += ' ';
    buffer += line;
  }
  // The last paragraph may have no blank line after it.
  flush_paragraph(buffer, paragraphs);
  return paragraphs;
}

}  // namespace pelr::documents::pdf
