#pragma once

// The draft view: a draft with the generated content of its sections, its
// numbered outline and the spots the lawyer still has to resolve.
//
// The outline is made of the sections whose content is done and holds a text
// (an empty one too), in section order, numbered "1.", "2.", ... among
// themselves alone; a section that is pending, generating or failed takes no
// number, so numbers shift as sections become done or stop being done. The
// DOCX export (docx_writer.h) writes exactly this outline.
//
// JSON of `DraftView`, keys in this order:
//   {"draft": Draft (draft_json.h),
//    "sectionsContent": [SectionContent, ...]   every content row, as stored
//    "warnings": [{"nodeNumber","kind","snippet"}, ...]
//    "numbered": [{"number","text"}, ...]}
// kind is "citationNeeded", "placeholder" or "lawyerToConfirm".

#include <string>
#include <vector>

#include "base/json/writer.h"
#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "domain/drafting/draft_warnings.h"
#include "domain/drafting/outline.h"
#include "readmodel/records.h"

namespace pelr::drafting {

// One line of the numbered outline.
struct NumberedLine {
  std::string number;
  std::string text;
  friend bool operator==(const NumberedLine&, const NumberedLine&) = default;
};

struct DraftView {
  readmodel::Draft draft;
  std::vector<readmodel::SectionContent> sections_content;
  std::vector<domain::drafting::DraftWarning> warnings;
  std::vector<NumberedLine> numbered;
};

// The numbered outline of `draft` as the rule above makes it. Pure.
std::vector<domain::drafting::NumberedNode> draft_outline(const readmodel::DraftWithContent& draft);

// Appends one line per node of `nodes` in pre-order (a node, then its
// children). Pure.
void flatten_numbered_lines(const std::vector<domain::drafting::NumberedNode>& nodes,
                            std::vector<NumberedLine>& lines);

// The view of the draft `draft_id` read afresh from the read tables (separate
// statements, no transaction). Fails with "draft not found" for a draft
// never created or deleted, or with the read layer's error. Thread-safe.
Result<DraftView> get_draft_view(const base::sqlite::Pool& pool, const Uuid& draft_id);

// The view's JSON, as above.
void write_draft_view(json::Writer& w, const DraftView& view);

}  // namespace pelr::drafting
