/*
 * Folds table events into the current state, one call per event, in stream order. Nothing is
 * validated here, since an event records what has already happened. The visit has no catch-all
 * case, so a new event type does not compile until it is handled.
 */
#include "domain/tabular/table_aggregate.h"

#include <algorithm>

#include "domain/overloaded.h"

namespace pelr::domain::tabular {

void TableAggregate::apply(const TableEvent& event) {
  std::visit(
      overloaded{
          [&](const Created& e) {
            exists = true;
            matter_id = e.matter_id;
            name = e.name;
          },
          [&](const ColumnAdded& e) { columns.push_back(e.column); },
          [&](const ColumnRemoved& e) {
            std::erase_if(columns, [&](const TabularColumn& c) { return c.id == e.column_id; });
            // Keys sort by row document first, which scatters a column's cells through the map, so
            // the whole map is scanned.
            std::erase_if(cells,
                          [&](const auto& entry) { return entry.first.column_id == e.column_id; });
          },
          [&](const CellStarted& e) {
            // Assigns a whole new Cell, here and in the two cases below, so fields not named fall
            // back to empty and nothing survives from an earlier run.
            cells[{e.row_document_id, e.column_id}] = Cell{.state = GenerationState::kGenerating};
          },
          [&](const CellExtracted& e) {
            cells[{e.row_document_id, e.column_id}] =
                Cell{.state = GenerationState::kDone, .value = e.value, .citation = e.citation};
          },
          [&](const CellFailed& e) {
            cells[{e.row_document_id, e.column_id}] =
                Cell{.state = GenerationState::kError, .error = e.error};
          },
          [&](const Deleted&) {
            exists = false;
            columns.clear();
            cells.clear();
          },
      },
      event);
}

}  // namespace pelr::domain::tabular
