#include "tabular/review_rows.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "domain/citations/citation_ref_json.h"
#include "domain/citations/quote_verification.h"
#include "domain/documents/extraction_json.h"
#include "readmodel/document_queries.h"
#include "readmodel/table_queries.h"

namespace pelr::tabular {

namespace {

namespace tab = domain::tabular;
using domain::citations::VerificationStatus;

constexpr Uuid kReviewRowNamespace{Uuid::Bytes{0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x43, 0x33, 0x83,
                                               0x33, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
constexpr std::string_view kDetached = "(document no longer attached)";

using Extractions = std::unordered_map<Uuid, domain::documents::Extraction>;

// The extractions of the matter's documents the rows' quotes cite. A data
// room holds thousands of documents and their paragraphs, and a review
// usually cites a few of them (a matter without tables, none): only the cited
// ones are read and parsed.
Result<Extractions> cited_extractions(const host::AppState& state, const Uuid& matter_id,
                                      const std::vector<ReviewRow>& rows) {
  Extractions extractions;
  std::unordered_set<Uuid> read;
  for (const ReviewRow& row : rows) {
    if (!row.citation || !row.citation->document_id) continue;
    const Uuid& id = *row.citation->document_id;
    if (!read.insert(id).second) continue;
    auto text = readmodel::find_stored_extraction(state.read_pool, matter_id, id);
    if (!text) return fail(std::move(text.error()));
    if (!*text) continue;
    auto extraction = domain::documents::parse_extraction(**text);
    if (!extraction) return fail(std::move(extraction.error()));
    extractions.emplace(id, std::move(*extraction));
  }
  return extractions;
}

// Each row's verdict on its quote, every cited document normalised once for
// the whole list. A row without a citation, or whose document has no
// extraction, is not found.
void verify_rows(std::vector<ReviewRow>& rows, const Extractions& extractions) {
  std::vector<domain::citations::CitationRef> cited;
  std::vector<ReviewRow*> cited_rows;
  for (ReviewRow& row : rows) {
    row.verification = VerificationStatus::kNotFound;
    if (!row.citation) continue;
    cited.push_back(*row.citation);
    cited_rows.push_back(&row);
  }
  const auto outcome_of = [&](const Uuid& id) -> const domain::documents::ExtractionOutcome* {
    auto found = extractions.find(id);
    return found == extractions.end() ? nullptr : &found->second.outcome;
  };
  const std::vector<VerificationStatus> verdicts =
      domain::citations::verify_cited_quotes(cited, outcome_of);
  for (std::size_t i = 0; i < cited_rows.size(); ++i) cited_rows[i]->verification = verdicts[i];
}

}  // namespace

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
  auto tables = readmodel::list_tables_by_matter(state.read_pool, matter_id);
  if (!tables) return fail(std::move(tables.error()));

  std::vector<ReviewRow> rows;
  for (const tab::TabularTable& table : *tables) {
    auto grid = readmodel::load_table_grid(state.read_pool, table.id);
    if (!grid) return fail(std::move(grid.error()));
    if (!*grid) continue;
    std::unordered_map<Uuid, const std::string*> column_names;
    for (const tab::TabularColumn& column : (*grid)->table.columns) {
      column_names.emplace(column.id, &column.name);
    }
    for (const tab::TabularCell& cell : (*grid)->cells) {
      if (cell.state != domain::GenerationState::kDone || !cell.value) continue;
      auto column = column_names.find(cell.column_id);
      if (column == column_names.end()) continue;
      auto title = titles.find(cell.row_document_id);
      rows.push_back(
          ReviewRow{.id = review_row_id(table.id, cell.row_document_id, cell.column_id),
                    .matter_id = matter_id,
                    .source = title != titles.end() ? title->second : std::string(kDetached),
                    .clause = *column->second,
                    .extracted_value = *cell.value,
                    .citation = cell.citation});
    }
  }
  auto extractions = cited_extractions(state, matter_id, rows);
  if (!extractions) return fail(std::move(extractions.error()));
  verify_rows(rows, *extractions);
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
