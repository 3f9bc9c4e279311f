/*
 * Gathers the usable answers of a matter's tables into one flat list, then judges their quotes in
 * a second sweep over that list. Values and citations are moved out of each grid as it is loaded;
 * cited_extractions then picks the documents to read from the gathered citations, and verify_cells
 * writes a verdict into each element in place. The order matters: the list must be complete before
 * the documents are chosen, and must not change size while verify_cells holds pointers into it.
 */
#include "readmodel/review_cells.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "domain/citations/quote_verification.h"
#include "domain/documents/extraction_json.h"
#include "readmodel/document_queries.h"
#include "readmodel/table_queries.h"

namespace pelr::readmodel {

namespace {

namespace tab = domain::tabular;
using domain::citations::VerificationStatus;

using Extractions = std::unordered_map<Uuid, domain::documents::Extraction>;

// The extractions of the matter's documents the cells' quotes cite. A data
// room holds thousands of documents and their paragraphs, and a review
// usually cites a few of them (a matter without tables, none): only the cited
// ones are read and parsed.
Result<Extractions> cited_extractions(base::sqlite::Connection& db, const Uuid& matter_id,
                                      const std::vector<ReviewCell>& cells) {
  Extractions extractions;
  std::unordered_set<Uuid> read;
  for (const ReviewCell& cell : cells) {
    if (!cell.citation || !cell.citation->document_id) continue;
    const Uuid& id = *cell.citation->document_id;
    // The id is marked before the read, so a document that turns out to have no extraction is not
    // queried again either: three cells citing it cost one query.
    if (!read.insert(id).second) continue;
    auto text = find_stored_extraction(db, matter_id, id);
    if (!text) return fail(std::move(text.error()));
    // No stored text is not an error: the id stays out of the map, and outcome_of in verify_cells
    // then answers null for it.
    if (!*text) continue;
    auto extraction = domain::documents::parse_extraction(**text);
    if (!extraction) return fail(std::move(extraction.error()));
    extractions.emplace(id, std::move(*extraction));
  }
  return extractions;
}

// Each cell's verdict on its quote, every cited document normalised once for
// the whole list.
void verify_cells(std::vector<ReviewCell>& cells, const Extractions& extractions) {
  std::vector<domain::citations::CitationRef> cited;
  // Runs parallel to `cited`: when cells 0 and 2 of three carry citations, verdicts[1] belongs to
  // cell 2. Skipping a cell must skip both pushes.
  std::vector<ReviewCell*> cited_cells;
  for (ReviewCell& cell : cells) {
    cell.verification = VerificationStatus::kNotFound;
    if (!cell.citation) continue;
    cited.push_back(*cell.citation);
    cited_cells.push_back(&cell);
  }
  const auto outcome_of = [&](const Uuid& id) -> const domain::documents::ExtractionOutcome* {
    auto found = extractions.find(id);
    return found == extractions.end() ? nullptr : &found->second.outcome;
  };
  const std::vector<VerificationStatus> verdicts =
      domain::citations::verify_cited_quotes(cited, outcome_of);
  for (std::size_t i = 0; i < cited_cells.size(); ++i) cited_cells[i]->verification = verdicts[i];
}

}  // namespace

Result<std::vector<ReviewCell>> list_review_cells(base::sqlite::Connection& db,
                                                  const Uuid& matter_id) {
  auto tables = list_tables_by_matter(db, matter_id);
  if (!tables) return fail(std::move(tables.error()));
  std::vector<ReviewCell> cells;
  for (const tab::TabularTable& table : *tables) {
    auto grid = load_table_grid(db, table.id);
    if (!grid) return fail(std::move(grid.error()));
    if (!*grid) continue;
    // Points at names inside this grid, so it must not outlive the iteration; the clause is copied
    // out because several cells may share a column.
    std::unordered_map<Uuid, const std::string*> column_names;
    for (const tab::TabularColumn& column : (*grid)->table.columns) {
      column_names.emplace(column.id, &column.name);
    }
    for (tab::TabularCell& cell : (*grid)->cells) {
      if (cell.state != domain::GenerationState::kDone || !cell.value) continue;
      auto column = column_names.find(cell.column_id);
      if (column == column_names.end()) continue;
      cells.push_back(ReviewCell{.table_id = table.id,
                                 .row_document_id = cell.row_document_id,
                                 .column_id = cell.column_id,
                                 .clause = *column->second,
                                 .value = std::move(*cell.value),
                                 .citation = std::move(cell.citation)});
    }
  }
  // Done once after the last table, so a document cited from two tables is still read and parsed
  // once.
  auto extractions = cited_extractions(db, matter_id, cells);
  if (!extractions) return fail(std::move(extractions.error()));
  verify_cells(cells, *extractions);
  return cells;
}

}  // namespace pelr::readmodel
