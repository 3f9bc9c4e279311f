#pragma once

// The read queries of drafts, on the read-model pool, and the pairing of a
// draft's sections with their generated text.
//
//   find_draft                "SELECT * FROM drafts WHERE id = ?", then
//                             "SELECT * FROM draft_sections WHERE draft_id = ?
//                             ORDER BY position ASC, section_id ASC": the draft
//                             with its sections, or none without a row. The
//                             record's id is the one asked for.
//   load_draft_with_sections  find_draft, then "SELECT * FROM
//                             draft_section_content WHERE draft_id = ?" (no
//                             order): none without a draft, and then no content
//                             query runs
//   list_draft_ids_by_matter  "SELECT id FROM drafts WHERE matter_id = ? ORDER
//                             BY updated_at DESC": the matter's drafts, the most
//                             recently changed first
//
// The statements of one call run one after another with no transaction around
// them, so a later one may see a row update that an earlier one did not. Any
// failure (SQL layer, UUID parser, JSON reader for a state, time parser) ends
// the call with that error and no partial result; one bad section fails the
// whole draft. Thread-safe: each call takes a pooled connection of its own.

#include <optional>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "domain/drafting/draft_section.h"
#include "domain/drafting/outline.h"
#include "readmodel/records.h"

namespace pelr::readmodel {

Result<std::optional<Draft>> find_draft(const base::sqlite::Pool& pool, const Uuid& draft_id);
Result<std::optional<DraftWithContent>> load_draft_with_sections(const base::sqlite::Pool& pool,
                                                                 const Uuid& draft_id);
Result<std::vector<Uuid>> list_draft_ids_by_matter(const base::sqlite::Pool& pool,
                                                   const Uuid& matter_id);

// The outline a draft's text forms, before numbering: for each section in
// order, the first content entry with its id; when that entry is done and has
// a text (an empty one too), one node with a copy of the text and no children,
// otherwise nothing. Pure; never fails.
std::vector<domain::drafting::OutlineNode> pair_sections_with_content(
    const std::vector<domain::drafting::DraftSection>& sections,
    const std::vector<SectionContent>& contents);

}  // namespace pelr::readmodel
