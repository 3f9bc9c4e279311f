#include "domain/tabular/export_grid.h"

#include <algorithm>

namespace pelr::domain::tabular {
namespace {

constexpr const char* kHeader = "Document";
constexpr const char* kDetached = "(document no longer attached)";
constexpr const char* kNotRun = "[not run]";
constexpr const char* kFailed = "[extraction failed]";

std::string cell_text(const std::vector<TabularCell>& cells, const Uuid& row, const Uuid& column) {
  auto cell = std::ranges::find_if(cells, [&](const TabularCell& c) {
    return c.row_document_id == row && c.column_id == column;
  });
  if (cell == cells.end()) return kNotRun;
  switch (cell->state) {
    case GenerationState::kDone:
      return cell->value ? *cell->value : kFailed;
    case GenerationState::kError:
      return kFailed;
    case GenerationState::kPending:
    case GenerationState::kGenerating:
      break;
  }
  return kNotRun;
}

}  // namespace

ExportGrid build_export_grid(const TabularGrid& grid, const DocumentTitles& titles) {
  const auto& columns = grid.table.columns;
  ExportGrid rows;
  rows.reserve(grid.row_document_ids.size() + 1);

  auto& header = rows.emplace_back();
  header.reserve(columns.size() + 1);
  header.emplace_back(kHeader);
  for (const auto& column : columns) header.push_back(column.name);

  for (const Uuid& document_id : grid.row_document_ids) {
    auto& row = rows.emplace_back();
    row.reserve(columns.size() + 1);
    auto title = titles.find(document_id);
    row.push_back(title != titles.end() ? title->second : kDetached);
    for (const auto& column : columns) row.push_back(cell_text(grid.cells, document_id, column.id));
  }
  return rows;
}

}  // namespace pelr::domain::tabular
