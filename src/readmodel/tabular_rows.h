#pragma once

// The row update of the four tabular tables. Table events carry no times of
// their own: every time written is the stored event's creation time.
//
//   created        insert or replace the `tabular_tables` row; created_at =
//                  updated_at = the recorded time
//   columnAdded    the column keeps the position it has, else takes one more
//                  than the largest present (0 for the first); insert or replace
//                  the column row; updated_at moves. Separate statements: a
//                  column row written stays if the updated_at that follows fails
//   columnRemoved  in one step: delete the column row and the column's cells in
//                  every row, move updated_at; grid rows stay
//   cell events    first the grid row (document, first_seen = recorded time)
//                  unless the document already has one, then replace the cell:
//                  cellStarted "generating"; cellExtracted "done" with the value
//                  and the citation's JSON (NULL without one); cellFailed "error"
//                  with the error text. A cell holds only its last outcome; cell
//                  events touch `tabular_tables` only through its count (below).
//                  A grid row written stays if the cell write fails.
//   deleted        in one step: the table's cells, columns, grid rows and row
//
// Every event whose rows were written in full then counts itself in its
// table's applied_events (creation writes 0, so its own count makes 1): a
// failed write leaves the count behind the stream for good, so a count equal
// to the stream's length says the rows are the stream's fold, and one number
// names a table's whole content (flagged_citations.h).
//
// Positions are never renumbered: a removed column leaves a gap. No statement
// checks that the table, column or document exists. A failure is the SQL
// layer's error. Callers as for the matter rows (matter_document_rows.h).

#include <span>

#include "base/result.h"
#include "base/uuid.h"
#include "domain/tabular/table_event.h"
#include "readmodel/row_writer.h"
#include "store/records.h"

namespace pelr::readmodel {

// `table_id` is the id of the event's stream "table-{id}".
Result<void> apply_table_event(RowWriter& rows, const Uuid& table_id,
                               const store::StoredEvent<domain::tabular::TableEvent>& event);

// The rows that apply_table_event leaves after each of `events` in turn, the
// events of one table in stream order, written with fewer statements: a cell
// is written only by its last event in `events` (a later cell event replaces
// a cell's row whole), and a document's grid row only once. For the rebuild,
// which holds whole streams; applied_events is set once, at the end, to what
// the events one by one would have counted. A failure leaves the rows as far
// as they got.
Result<void> apply_table_events(
    RowWriter& rows, const Uuid& table_id,
    std::span<const store::StoredEvent<domain::tabular::TableEvent>> events);

}  // namespace pelr::readmodel
