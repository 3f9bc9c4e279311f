#include "readmodel/draft_queries.h"

#include <algorithm>
#include <string>

#include "base/utc_time.h"
#include "readmodel/decoding.h"
#include "readmodel/sql_values.h"
#include "store/row_columns.h"

namespace pelr::readmodel {

namespace {

using base::sqlite::Connection;
using base::sqlite::Statement;

Result<std::optional<Draft>> find_draft_on(Connection& db, const Uuid& draft_id) {
  const std::string id = draft_id.to_string();
  Result<Statement> row = prepare_bound(db, "SELECT * FROM drafts WHERE id = ?", {id});
  if (!row) return fail(row.error());
  Result<bool> found = row->step();
  if (!found) return fail(found.error());
  if (!*found) return std::optional<Draft>();

  Result<std::string> matter_id = store::text_column(*row, "matter_id");
  if (!matter_id) return fail(matter_id.error());
  Result<std::string> created_at = store::text_column(*row, "created_at");
  if (!created_at) return fail(created_at.error());
  Result<std::string> updated_at = store::text_column(*row, "updated_at");
  if (!updated_at) return fail(updated_at.error());

  Result<Statement> sections_query = prepare_bound(
      db, "SELECT * FROM draft_sections WHERE draft_id = ? ORDER BY position ASC, section_id ASC",
      {id});
  if (!sections_query) return fail(sections_query.error());
  auto sections = decode_rows(*sections_query, decode_draft_section_row);
  if (!sections) return fail(sections.error());

  Draft draft;
  draft.id = draft_id;
  Result<Uuid> matter = Uuid::parse(*matter_id);
  if (!matter) return fail(matter.error());
  draft.matter_id = *matter;
  Result<std::string> title = store::text_column(*row, "title");
  if (!title) return fail(title.error());
  draft.title = std::move(*title);
  Result<std::optional<std::string>> brief = store::nullable_text_column(*row, "brief");
  if (!brief) return fail(brief.error());
  draft.brief = std::move(*brief);
  draft.sections = std::move(*sections);
  Result<UtcTime> created = UtcTime::parse_rfc3339_strict(*created_at);
  if (!created) return fail(created.error());
  draft.created_at = *created;
  Result<UtcTime> updated = UtcTime::parse_rfc3339_strict(*updated_at);
  if (!updated) return fail(updated.error());
  draft.updated_at = *updated;
  return std::optional<Draft>(std::move(draft));
}

Result<Uuid> decode_id(const Statement& row) {
  Result<std::string> id = store::text_column(row, "id");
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
  if (!*draft) return std::optional<DraftWithContent>();
  Result<Statement> query = prepare_bound(
      **db, "SELECT * FROM draft_section_content WHERE draft_id = ?", {draft_id.to_string()});
  if (!query) return fail(query.error());
  Result<std::vector<SectionContent>> contents = decode_rows(*query, decode_section_content_row);
  if (!contents) return fail(contents.error());
  return std::optional<DraftWithContent>(
      DraftWithContent{std::move(**draft), std::move(*contents)});
}

Result<std::vector<Uuid>> list_draft_ids_by_matter(const base::sqlite::Pool& pool,
                                                   const Uuid& matter_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<Statement> query =
      prepare_bound(**db, "SELECT id FROM drafts WHERE matter_id = ? ORDER BY updated_at DESC",
                    {matter_id.to_string()});
  if (!query) return fail(query.error());
  return decode_rows(*query, decode_id);
}

std::vector<domain::drafting::OutlineNode> pair_sections_with_content(
    const std::vector<domain::drafting::DraftSection>& sections,
    const std::vector<SectionContent>& contents) {
  std::vector<domain::drafting::OutlineNode> nodes;
  for (const domain::drafting::DraftSection& section : sections) {
    auto content = std::find_if(contents.begin(), contents.end(), [&](const SectionContent& c) {
      return c.section_id == section.id;
    });
    if (content == contents.end()) continue;
    if (content->state != domain::GenerationState::kDone || !content->text) continue;
    nodes.push_back({.text = *content->text, .children = {}});
  }
  return nodes;
}

}  // namespace pelr::readmodel
