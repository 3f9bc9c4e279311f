#include "domain/tabular/export_grid.h"

#include <map>

#include "domain/tabular/table_aggregate.h"

namespace pelr::domain::tabular {
namespace {

constexpr const char* kHeader = "Document";
constexpr const char* kDetached = "(document no longer attached)";
constexpr const char* kNotRun = "[not run]";
constexpr const char* kFailed = "[extraction failed]";

// The first cell of the list for each (row, column) pair: the cell a grid
// shows. Indexed once, so a large table costs one pass over its cells rather
// than one pass per exported cell.
using FirstCells = std::map<CellKey, const TabularCell*>;

FirstCells index_first_cells(const std::vector<TabularCell>& cells) {
  FirstCells first;
  for (const auto& cell : cells) first.try_emplace({cell.row_document_id, cell.column_id}, &cell);
  return first;
}

std::string cell_text(const FirstCells& cells, const Uuid& row, const Uuid& column) {
  auto found = cells.find({row, column});
  if (found == cells.end()) return kNotRun;
  const TabularCell& cell = *found->second;
  switch (cell.state) {
    case GenerationState::kDone:
      return cell.value ? *cell.value : kFailed;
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
  const FirstCells cells = index_first_cells(grid.cells);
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
    for (const auto& column : columns) row.push_back(cell_text(cells, document_id, column.id));
  }
  return rows;
}

}  // namespace pelr::domain::tabular
