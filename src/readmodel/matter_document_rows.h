#pragma once

// The row updates of the `matters` and `documents` tables: one stored event in,
// one statement out, by primary key. They read no other event, no aggregate
// and no row, so replaying the log over empty tables gives exactly the rows
// that the live updates wrote.
//
//   matterCreated     insert or replace the row: status "active" (quotes
//                     included), last_activity = opened_on, trusted_root NULL
//   directoryTrusted  trusted_root = the path (the last one wins)
//   closed, reopened  status "closed" / "active", nothing else
//   detailsEdited     title, client, governing law, jurisdictions, and
//                     last_activity = edited_at
//   deleted           delete the row
//
//   attached          insert or replace the row, extraction_json NULL
//   detached          delete the row
//   extracted         extraction_json = the extraction's JSON (its own time
//                     inside; the event's extracted_at is stored nowhere)
//
// An update or delete that matches no row changes nothing and succeeds. A
// document size above the largest signed 64-bit value fails with
// kIntegerConversion before any statement runs. Otherwise a failure is the SQL
// layer's error and nothing of the event is written. Nothing is logged.
//
// Callers apply the events of one stream in version order, one at a time, on
// the thread that uses the writer's connection.

#include "base/result.h"
#include "base/uuid.h"
#include "domain/documents/document_event.h"
#include "domain/matters/matter_event.h"
#include "domain/matters/matter_status.h"
#include "readmodel/row_writer.h"
#include "store/records.h"

namespace pelr::readmodel {

// `matter_id` is the id of the event's stream "matter-{id}".
Result<void> apply_matter_event(RowWriter& rows, const Uuid& matter_id,
                                const store::StoredEvent<domain::matters::MatterEvent>& event);

// The document and matter ids come from the event itself.
Result<void> apply_document_event(
    RowWriter& rows, const store::StoredEvent<domain::documents::DocumentEvent>& event);

}  // namespace pelr::readmodel
