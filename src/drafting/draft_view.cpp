/*
 * Assembles a draft's view from one load and writes it as JSON. The outline from `draft_outline`
 * is the single source of both the warnings and the numbered lines, so the two describe the same
 * set of nodes. `get_draft_view` gathers everything first; `write_draft_view` then works from that
 * value alone and reads no tables.
 */
#include "drafting/draft_view.h"

#include <utility>

#include "base/json/codec.h"
#include "drafting/draft_json.h"
#include "drafting/drafting_errors.h"
#include "host/notification_json.h"
#include "readmodel/draft_queries.h"

namespace pelr::drafting {

namespace dd = domain::drafting;

namespace {

std::string_view warning_kind_name(dd::DraftWarningKind kind) {
  switch (kind) {
    case dd::DraftWarningKind::kCitationNeeded:
      return "citationNeeded";
    case dd::DraftWarningKind::kPlaceholder:
      return "placeholder";
    case dd::DraftWarningKind::kLawyerToConfirm:
      return "lawyerToConfirm";
  }
  // Reached by a value that none of the cases names; it is written as a placeholder so that the
  // JSON still holds one of the three known kinds.
  return "placeholder";
}

}  // namespace

std::vector<dd::NumberedNode> draft_outline(const readmodel::DraftWithContent& draft) {
  return dd::numbered_outline(
      readmodel::pair_sections_with_content(draft.draft.sections, draft.contents));
}

void flatten_numbered_lines(const std::vector<dd::NumberedNode>& nodes,
                            std::vector<NumberedLine>& lines) {
  for (const dd::NumberedNode& node : nodes) {
    // The parent goes in before the recursion: a node A with children B and C, followed by a node
    // D, gives A, B, C, D.
    lines.push_back({node.label, node.text});
    flatten_numbered_lines(node.children, lines);
  }
}

Result<DraftView> get_draft_view(const base::sqlite::Pool& pool, const Uuid& draft_id) {
  auto loaded = readmodel::load_draft_with_sections(pool, draft_id);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  if (!*loaded) return std::unexpected(draft_not_found());
  // Must come before the moves below: it reads the sections and contents out of `loaded`, which
  // the view then takes over.
  std::vector<dd::NumberedNode> outline = draft_outline(**loaded);
  DraftView view{.draft = std::move((*loaded)->draft),
                 .sections_content = std::move((*loaded)->contents),
                 .warnings = {},
                 .numbered = {}};
  dd::collect_draft_warnings(outline, view.warnings);
  flatten_numbered_lines(outline, view.numbered);
  return view;
}

void write_draft_view(json::Writer& w, const DraftView& view) {
  w.begin_object();
  w.key("draft");
  json::encode(w, view.draft);
  w.key("sectionsContent");
  w.begin_array();
  for (const readmodel::SectionContent& content : view.sections_content) {
    host::serialize_section_content(w, content);
  }
  w.end_array();
  w.key("warnings");
  w.begin_array();
  for (const dd::DraftWarning& warning : view.warnings) {
    w.begin_object();
    w.key("nodeNumber");
    w.string(warning.node_number);
    w.key("kind");
    w.string(warning_kind_name(warning.kind));
    w.key("snippet");
    w.string(warning.snippet);
    w.end_object();
  }
  w.end_array();
  w.key("numbered");
  w.begin_array();
  for (const NumberedLine& line : view.numbered) {
    w.begin_object();
    w.key("number");
    w.string(line.number);
    w.key("text");
    w.string(line.text);
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

}  // namespace pelr::drafting
