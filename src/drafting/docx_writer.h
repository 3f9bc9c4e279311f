#pragma once

// A draft as a Word document: an Office Open XML WordprocessingML package
// built in memory.
//
// The body holds the title paragraph (one bold run, `w:b` and `w:bCs`, no
// paragraph properties), then one paragraph per outline node in pre-order
// whose only property is its left indentation, depth × 720 twentieths of a
// point, holding one plain run "{label} {text}". Run texts go in whole: line
// feeds and carriage returns are removed with nothing in their place, the
// five characters special to XML become entity references, and characters
// that XML 1.0 cannot carry at all (the other C0 controls, U+FFFE, U+FFFF)
// are dropped so the file always opens; ill-formed UTF-8 becomes U+FFFD. The
// page is A4 portrait with the margins of the package's default section. No
// Word numbering: the labels are plain text.
//
// Pure apart from the archive's time stamps (the time of rendering); any
// thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "domain/drafting/outline.h"

namespace pelr::drafting {

// The paragraphs of a document body being built, as WordprocessingML.
class DocxBody {
 public:
  void add_title(std::string_view title);
  // One paragraph indented by `left_twips`.
  void add_indented(std::string_view text, std::int32_t left_twips);
  const std::string& xml() const { return xml_; }

 private:
  std::string xml_;
};

// The left indentation of an outline paragraph at `depth`: depth × 720, or
// 2147483647 when that does not fit a signed 32-bit value.
std::int32_t outline_indent(std::size_t depth);

// Appends the paragraph of `node` at `depth` and those of all its
// descendants, one level deeper each.
void write_outline_paragraph(DocxBody& body, const domain::drafting::NumberedNode& node,
                             std::size_t depth);

// The DOCX bytes of the document titled `title` over `outline`, or the
// archive layer's error text.
Result<std::string> draft_to_docx(const std::vector<domain::drafting::NumberedNode>& outline,
                                  std::string_view title);

// The DOCX bytes of the draft `draft_id` as the draft view numbers it. Fails
// with "draft not found", the read layer's error, or "docx build/pack failed:
// {}". Thread-safe.
Result<std::string> render_draft_docx(const base::sqlite::Pool& pool, const Uuid& draft_id);

}  // namespace pelr::drafting
