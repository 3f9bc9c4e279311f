/*
 * Turns stored table events into statements on the four tabular tables. cell_of splits the events
 * in two: a cell event writes a grid row and then its cell, and the others go through the visitor
 * in write_table_event. The single-event entry adds one to applied_events after its rows are
 * written, while the batch entry first looks ahead over the whole span, leaves out cell and grid
 * row writes that would not show in the end, and sets the count once. Each step returns at the
 * first failed statement, so the count is reached only when the writes before it succeeded.
 */
#include "readmodel/tabular_rows.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json/codec.h"
#include "domain/generation_state.h"
#include "domain/overloaded.h"
#include "readmodel/positions.h"

namespace pelr::readmodel {

namespace {

namespace tabular = domain::tabular;
using domain::GenerationState;

// applied_events is not in the column list, so replacing a row puts it back to the column's
// default. The batch restarts its own counter at Created to match.
constexpr std::string_view kInsertTable =
    "INSERT OR REPLACE INTO tabular_tables\n"
    "                 (id, matter_id, name, created_at, updated_at)\n"
    "                 VALUES (?, ?, ?, ?, ?)";
constexpr std::string_view kColumnPosition =
    "SELECT position FROM tabular_columns WHERE table_id = ? AND column_id = ?";
// MAX over no rows is NULL, and NULL + 1 is NULL too, so COALESCE gives 0 for a table without
// columns. With positions 0, 1 and 4 present the next is 5: gaps are not filled.
constexpr std::string_view kNextColumnPosition =
    "SELECT COALESCE(MAX(position) + 1, 0) AS next_position\n"
    "                         FROM tabular_columns WHERE table_id = ?";
constexpr std::string_view kInsertColumn =
    "INSERT OR REPLACE INTO tabular_columns\n"
    "                 (table_id, column_id, name, prompt, format, position)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kTouchTable = "UPDATE tabular_tables SET updated_at = ? WHERE id = ?";
constexpr std::string_view kCountAppliedEvent =
    "UPDATE tabular_tables SET applied_events = applied_events + 1 WHERE id = ?";
constexpr std::string_view kSetAppliedEvents =
    "UPDATE tabular_tables SET applied_events = ? WHERE id = ?";
constexpr std::string_view kDeleteColumn =
    "DELETE FROM tabular_columns WHERE table_id = ? AND column_id = ?";
constexpr std::string_view kDeleteColumnCells =
    "DELETE FROM tabular_cells WHERE table_id = ? AND column_id = ?";
// OR REPLACE here would overwrite first_seen with the time of each later cell event.
constexpr std::string_view kInsertGridRow =
    "INSERT OR IGNORE INTO tabular_rows (table_id, row_document_id, first_seen)\n"
    "         VALUES (?, ?, ?)";
// The three cell statements list the same columns and write NULL for what their state lacks, so
// nothing of an earlier outcome survives. A failed cell that starts again loses its error text.
constexpr std::string_view kCellStarted =
    "INSERT OR REPLACE INTO tabular_cells\n"
    "                 (table_id, row_document_id, column_id, state, value, citation_json, error)\n"
    "                 VALUES (?, ?, ?, ?, NULL, NULL, NULL)";
constexpr std::string_view kCellExtracted =
    "INSERT OR REPLACE INTO tabular_cells\n"
    "                 (table_id, row_document_id, column_id, state, value, citation_json, error)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?, NULL)";
constexpr std::string_view kCellFailed =
    "INSERT OR REPLACE INTO tabular_cells\n"
    "                 (table_id, row_document_id, column_id, state, value, citation_json, error)\n"
    "                 VALUES (?, ?, ?, ?, NULL, NULL, ?)";
constexpr std::string_view kDeleteCells = "DELETE FROM tabular_cells WHERE table_id = ?";
constexpr std::string_view kDeleteColumns = "DELETE FROM tabular_columns WHERE table_id = ?";
constexpr std::string_view kDeleteGridRows = "DELETE FROM tabular_rows WHERE table_id = ?";
constexpr std::string_view kDeleteTable = "DELETE FROM tabular_tables WHERE id = ?";

// The grid row of a document in a table, when the table has none for it yet:
// first_seen keeps the time of the document's first cell event.
Result<void> record_table_row(RowWriter& rows, const std::string& table_id,
                              const Uuid& row_document_id, const std::string& first_seen) {
  return rows.run(kInsertGridRow, {table_id, row_document_id.to_string(), first_seen});
}

Result<void> add_column(RowWriter& rows, const std::string& table_id,
                        const tabular::TabularColumn& column, const std::string& recorded) {
  const std::string column_id = column.id.to_string();
  // The position has to be read before the insert, because OR REPLACE drops the old row and its
  // position with it. In a table with positions 0, 1 and 2, adding the column at 1 again writes 1,
  // while a new column gets 3.
  Result<std::int64_t> position =
      kept_or_next_position(rows, kColumnPosition, kNextColumnPosition, table_id, column_id);
  if (!position) return fail(position.error());
  Result<void> inserted = rows.run(kInsertColumn, {table_id, column_id, column.name, column.prompt,
                                                   json::write(column.format), *position});
  if (!inserted) return inserted;
  return rows.run(kTouchTable, {recorded, table_id});
}

// The cell a cell event writes: its document and column.
using CellKey = std::pair<Uuid, Uuid>;

// Tells cell events by their shape: an alternative with a row_document_id member counts as one,
// and must then have a column_id as well or this does not compile. Both entry points rely on this
// answer to choose the path of an event.
std::optional<CellKey> cell_of(const tabular::TableEvent& event) {
  return std::visit(
      [](const auto& e) -> std::optional<CellKey> {
        // Decided at compile time for each alternative, so the branch that reads the two ids is
        // not instantiated for types without them.
        if constexpr (requires { e.row_document_id; }) {
          return CellKey{e.row_document_id, e.column_id};
        } else {
          return std::nullopt;
        }
      },
      event);
}

// The cell row of a cell event, replacing whatever the cell held.
Result<void> write_cell(RowWriter& rows, const std::string& table_id,
                        const tabular::TableEvent& event) {
  // The catch-all makes the visitor complete for table and column events, which callers keep out
  // by asking cell_of first. A new cell event type would also land there and succeed without
  // writing a cell, so it needs its own case here.
  return std::visit(
      domain::overloaded{
          [&](const tabular::CellStarted& e) {
            return rows.run(kCellStarted,
                            {table_id, e.row_document_id.to_string(), e.column_id.to_string(),
                             json::write(GenerationState::kGenerating)});
          },
          [&](const tabular::CellExtracted& e) {
            // Kept as an optional up to the bind, so that a missing citation becomes SQL NULL and
            // not a piece of JSON text.
            std::optional<std::string> citation;
            if (e.citation) citation = json::write(*e.citation);
            return rows.run(kCellExtracted,
                            {table_id, e.row_document_id.to_string(), e.column_id.to_string(),
                             json::write(GenerationState::kDone), e.value, text_or_null(citation)});
          },
          [&](const tabular::CellFailed& e) {
            return rows.run(kCellFailed,
                            {table_id, e.row_document_id.to_string(), e.column_id.to_string(),
                             json::write(GenerationState::kError), e.error});
          },
          [](const auto&) -> Result<void> { return {}; },
      },
      event);
}

// The rows of one event, without its count in applied_events.
Result<void> write_table_event(RowWriter& rows, const Uuid& table_id,
                               const store::StoredEvent<tabular::TableEvent>& event) {
  const std::string id = table_id.to_string();
  const std::string recorded = event.created_utc.to_rfc3339_offset();
  if (std::optional<CellKey> cell = cell_of(event.data)) {
    if (auto row = record_table_row(rows, id, cell->first, recorded); !row) return row;
    return write_cell(rows, id, event.data);
  }
  return std::visit(
      domain::overloaded{
          [&](const tabular::Created& e) {
            return rows.run(kInsertTable,
                            {id, e.matter_id.to_string(), e.name, recorded, recorded});
          },
          [&](const tabular::ColumnAdded& e) { return add_column(rows, id, e.column, recorded); },
          [&](const tabular::ColumnRemoved& e) {
            const std::string column_id = e.column_id.to_string();
            // Run as one step because a failure between the two deletes would otherwise leave
            // cells whose column has no row.
            return rows.atomically([&]() -> Result<void> {
              if (auto done = rows.run(kDeleteColumn, {id, column_id}); !done) return done;
              if (auto done = rows.run(kDeleteColumnCells, {id, column_id}); !done) return done;
              return rows.run(kTouchTable, {recorded, id});
            });
          },
          [&](const tabular::Deleted&) {
            // The loop works because each of the four statements takes the table id as its sole
            // parameter. The table's own row goes last, after the rows that refer to it by id.
            return rows.atomically([&]() -> Result<void> {
              for (std::string_view sql :
                   {kDeleteCells, kDeleteColumns, kDeleteGridRows, kDeleteTable}) {
                if (auto done = rows.run(sql, {id}); !done) return done;
              }
              return {};
            });
          },
          // Cell events were written above.
          [](const auto&) -> Result<void> { return {}; },
      },
      event.data);
}

}  // namespace

// The count is a statement of its own, run after the rows, so an event that fails partway is not
// counted. After Deleted the update finds no row, and nothing is counted.
Result<void> apply_table_event(RowWriter& rows, const Uuid& table_id,
                               const store::StoredEvent<tabular::TableEvent>& event) {
  if (auto written = write_table_event(rows, table_id, event); !written) return written;
  return rows.run(kCountAppliedEvent, {table_id.to_string()});
}

Result<void> apply_table_events(RowWriter& rows, const Uuid& table_id,
                                std::span<const store::StoredEvent<tabular::TableEvent>> events) {
  // A cell event that a later cell event of the same cell follows leaves a row
  // that the later one replaces whole, and no row update reads cells, so only
  // the last event of each cell writes it.
  std::vector<bool> replaced(events.size());
  // Cells written by an event after the current index. The walk runs backwards so that the first
  // event met for a cell is its last one in the span.
  std::set<CellKey> written_later;
  // The condition compares i and then lowers it, so the body sees size - 1 down to 0 and an empty
  // span never enters. A test of i >= 0 would always hold for an unsigned index.
  for (std::size_t i = events.size(); i-- > 0;) {
    if (std::optional<CellKey> cell = cell_of(events[i].data)) {
      // insert reports false when the cell is already in the set, which means a later event writes
      // it. For started, extracted, started on one cell, the flags come out true, true, false.
      replaced[i] = !written_later.insert(*cell).second;
    }
  }
  // Documents whose grid row this stream has written and not deleted since: a
  // second write would be ignored.
  std::set<Uuid> with_row;
  // Starts at 0 and is finally set, not added, so the span has to begin at the start of the
  // stream. A tail without a creation would overwrite the stored count with the tail's length.
  std::int64_t applied_since_created = 0;
  const std::string id = table_id.to_string();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const store::StoredEvent<tabular::TableEvent>& event = events[i];
    std::optional<CellKey> cell = cell_of(event.data);
    if (!cell) {
      // Deletion removes the grid rows, so a document seen before it needs its row written again.
      // Created does not clear the set, since it writes only tabular_tables.
      if (std::holds_alternative<tabular::Deleted>(event.data)) with_row.clear();
      // Reset before the increment, so that the creation itself counts as 1. Created, ColumnAdded,
      // Deleted, Created, CellStarted ends at 2.
      if (std::holds_alternative<tabular::Created>(event.data)) applied_since_created = 0;
      ++applied_since_created;
      if (auto done = write_table_event(rows, table_id, event); !done) return done;
      continue;
    }
    // Done for replaced events too: first_seen belongs to the document's first cell event, and
    // that may be one whose cell write is skipped.
    if (with_row.insert(cell->first).second) {
      const std::string recorded = event.created_utc.to_rfc3339_offset();
      if (auto row = record_table_row(rows, id, cell->first, recorded); !row) return row;
    }
    // Skipped cell writes still count, because the number stands for events and not for
    // statements.
    ++applied_since_created;
    if (!replaced[i]) {
      if (auto done = write_cell(rows, id, event.data); !done) return done;
    }
  }
  // What the events one by one would have counted: the row that the last
  // creation wrote counts from there.
  return rows.run(kSetAppliedEvents, {applied_since_created, id});
}

}  // namespace pelr::readmodel
