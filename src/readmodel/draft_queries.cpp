/*
 * Loads drafts and joins their outline to the generated text. A draft is spread over three tables:
 * its own row, its sections and the sections' content. find_draft_on reads the first two on one
 * connection, and load_draft_with_sections adds the third on that same connection.
 * pair_sections_with_content then works in memory, without the database.
 */
#include "readmodel/draft_queries.h"

#include <algorithm>
#include <string>

#include "readmodel/decoding.h"
#include "readmodel/query.h"
#include "readmodel/row_steps.h"
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

namespace {

using base::sqlite::Connection;
using base::sqlite::Statement;

// Takes a connection rather than the pool so that load_draft_with_sections can go on using the one
// it already holds.
Result<std::optional<Draft>> find_draft_on(Connection& db, const Uuid& draft_id) {
  const std::string id = draft_id.to_string();
  Result<Statement> row = prepare_bound(db, "SELECT * FROM drafts WHERE id = ?", {id});
  if (!row) return fail(row.error());
  Result<bool> found = row->step();
  if (!found) return fail(found.error());
  // An unknown id is a success holding no draft, not an error.
  if (!*found) return std::optional<Draft>();

  Steps s;
  std::string matter_id = s.take(text(*row, "matter_id"));
  std::string created_at = s.take(text(*row, "created_at"));
  std::string updated_at = s.take(text(*row, "updated_at"));
  // Stops before the second query, whose failure returns directly and would otherwise hide an
  // error already kept in Steps.
  if (s.failed()) return std::move(s).error();
  // The first statement stays open on its row, because title and brief are still read from it
  // below. The section_id settles the order of sections with equal positions.
  Result<Statement> sections = prepare_bound(
      db, "SELECT * FROM draft_sections WHERE draft_id = ? ORDER BY position ASC, section_id ASC",
      {id});
  if (!sections) return fail(sections.error());
  Draft draft;
  draft.id = draft_id;
  // Sections are decoded before the draft's own remaining columns, so a bad section is reported
  // ahead of a malformed matter_id or a missing title.
  draft.sections = s.take(decode_rows(*sections, decode_draft_section_row));
  draft.matter_id = s.take(Uuid::parse(matter_id));
  draft.title = s.take(text(*row, "title"));
  draft.brief = s.take(optional_text(*row, "brief"));
  draft.created_at = s.take(instant(created_at));
  draft.updated_at = s.take(instant(updated_at));
  if (s.failed()) return std::move(s).error();
  return std::optional<Draft>(std::move(draft));
}

Result<Uuid> decode_id(const Statement& row) {
  Result<std::string> id = text(row, "id");
  if (!id) return fail(id.error());
  return Uuid::parse(*id);
}
}  // namespace

Result<std::optional<Draft>> find_draft(const base::sqlite::Pool& pool, const Uuid& draft_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  return find_draft_on(**db, draft_id);
}

Result<std::optional<DraftWithContent>> load_draft_with_sections(const base::sqlite::Pool& pool,
                                                                 const Uuid& draft_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<std::optional<Draft>> draft = find_draft_on(**db, draft_id);
  if (!draft) return fail(draft.error());
  // Without a draft row the content table is not queried.
  if (!*draft) return std::optional<DraftWithContent>();
  // Has no ORDER BY, so the rows come in no promised order; pairing them to sections goes by id.
  Result<Statement> query = prepare_bound(
      **db, "SELECT * FROM draft_section_content WHERE draft_id = ?", {draft_id.to_string()});
  if (!query) return fail(query.error());
  Result<std::vector<SectionContent>> contents = decode_rows(*query, decode_section_content_row);
  if (!contents) return fail(contents.error());
  return std::optional<DraftWithContent>(
      DraftWithContent{std::move(**draft), std::move(*contents)});
}

// Most recently updated draft first, as ids only; a caller loads each draft it needs by
// find_draft.
Result<std::vector<Uuid>> list_draft_ids_by_matter(const base::sqlite::Pool& pool,
                                                   const Uuid& matter_id) {
  return query_all(pool, "SELECT id FROM drafts WHERE matter_id = ? ORDER BY updated_at DESC",
                   {matter_id.to_string()}, decode_id);
}

// The result follows the order of `sections`, whatever the order of `contents`. With sections A,
// B, C and contents C done "x", B not done and A done "y", the nodes are "y", "x".
std::vector<domain::drafting::OutlineNode> pair_sections_with_content(
    const std::vector<domain::drafting::DraftSection>& sections,
    const std::vector<SectionContent>& contents) {
  std::vector<domain::drafting::OutlineNode> nodes;
  for (const domain::drafting::DraftSection& section : sections) {
    // A linear search for each section; if two contents share a section id, the first one counts.
    auto content = std::find_if(contents.begin(), contents.end(), [&](const SectionContent& c) {
      return c.section_id == section.id;
    });
    if (content == contents.end()) continue;
    // The text is tested as well as the state, since a done row may hold NULL and the next line
    // dereferences it.
    if (content->state != domain::GenerationState::kDone || !content->text) continue;
    // Nodes stay flat, and a skipped section leaves no placeholder, so a node's index need not
    // match its section's.
    nodes.push_back({.text = *content->text, .children = {}});
  }
  return nodes;
}

}  // namespace pelr::readmodel
