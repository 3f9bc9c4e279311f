/*
 * Lists a matter's review cells as rows for the page. list_review_rows first maps document ids to
 * titles, then reads the cells over one pooled connection and joins the two in memory, giving each
 * row an id from review_row_id. Rows keep the order of the cells, and any failed read ends the
 * call before a row is built.
 */
#include "tabular/review_rows.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/citations/citation_ref_json.h"
#include "readmodel/document_queries.h"
#include "readmodel/review_cells.h"

namespace pelr::tabular {

namespace {

// Part of every row id: changing a byte changes the id of every row, and ids kept from earlier
// calls no longer match.
constexpr Uuid kReviewRowNamespace{Uuid::Bytes{0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x43, 0x33, 0x83,
                                               0x33, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
constexpr std::string_view kDetached = "(document no longer attached)";

}  // namespace

// Hashes the three ids as raw bytes, 3 x 16 = 48, in a fixed order. The order matters because the
// ids are told apart only by position: swapping document and column gives another id. The same
// three ids give the same result on every call, so nothing has to be stored.
Uuid review_row_id(const Uuid& table_id, const Uuid& row_document_id, const Uuid& column_id) {
  std::string name;
  name.reserve(48);
  for (const Uuid* id : {&table_id, &row_document_id, &column_id}) {
    name.append(reinterpret_cast<const char*>(id->bytes().data()), id->bytes().size());
  }
  return Uuid::new_v5(kReviewRowNamespace, name);
}

Result<std::vector<ReviewRow>> list_review_rows(const host::AppState& state,
                                                const Uuid& matter_id) {
  // Every document's title; an extraction is read only once a quote cites it.
  auto listed = readmodel::list_document_titles_by_matter(state.read_pool, matter_id);
  if (!listed) return fail(std::move(listed.error()));
  std::unordered_map<Uuid, std::string> titles;
  for (readmodel::DocumentTitle& document : *listed) {
    titles.emplace(document.id, std::move(document.title));
  }
  // Acquired after the titles are read, so this call does not hold a connection while that query
  // draws on the same pool.
  auto db = state.read_pool.acquire();
  if (!db) return fail(std::move(db.error()));
  auto cells = readmodel::list_review_cells(**db, matter_id);
  if (!cells) return fail(std::move(cells.error()));

  std::vector<ReviewRow> rows;
  rows.reserve(cells->size());
  for (readmodel::ReviewCell& cell : *cells) {
    // A cell can outlast its document's place in the matter; such a row is kept and shows
    // kDetached as its source.
    auto title = titles.find(cell.row_document_id);
    // The title is copied because several cells of one document share it, while clause, value and
    // citation belong to this cell alone and are moved out.
    rows.push_back(
        ReviewRow{.id = review_row_id(cell.table_id, cell.row_document_id, cell.column_id),
                  .matter_id = matter_id,
                  .source = title != titles.end() ? title->second : std::string(kDetached),
                  .clause = std::move(cell.clause),
                  .extracted_value = std::move(cell.value),
                  .citation = std::move(cell.citation),
                  .verification = cell.verification});
  }
  return rows;
}

}  // namespace pelr::tabular

namespace pelr::json {

using pelr::tabular::ReviewRow;

const Record<ReviewRow>& Codec<ReviewRow>::shape() {
  static const Record<ReviewRow> r{"ReviewRow",
                                   field("id", &ReviewRow::id),
                                   field("matterId", &ReviewRow::matter_id),
                                   field("source", &ReviewRow::source),
                                   field("clause", &ReviewRow::clause),
                                   field("extractedValue", &ReviewRow::extracted_value),
                                   field("citation", &ReviewRow::citation, omit_when_absent),
                                   field("verification", &ReviewRow::verification)};
  return r;
}

}  // namespace pelr::json
