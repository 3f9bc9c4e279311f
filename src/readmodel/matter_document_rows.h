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
//   attached          insert or replace the row, extraction_event and
//                     extraction_json NULL
//   detached          delete the row
//   extracted         extraction_event = the stored event's id, extraction_json
//                     = the extraction's JSON (its own time inside; the event's
//                     extracted_at is stored nowhere). The event's id names the
//                     extraction in every rebuild, so what was derived from the
//                     text can be known still current without reading it
//
// An update or delete that matches no row changes nothing and succeeds. A
// document size above the largest signed 64-bit value fails with
// kIntegerConversion before any statement runs. Otherwise a failure is the SQL
// layer's error and nothing of the event is written. Nothing is logged.
//
// Callers apply the events of one stream in version order, one at a time, on
// the thread that uses the writer's connection.

#include <span>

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

// The rows that apply_document_event leaves after each of `events` in turn,
// the events of one stream in stream order, written with fewer statements: an
// extraction that follows its document's attachment in `events`, with no
// detachment or new attachment of that document between, goes into the
// attachment's insert (the last such extraction), not into an update of the
// row just written. For the rebuild, which holds whole streams. The first
// error is the one the events one by one would meet. A refused size leaves the
// rows as far as they got; after a failing statement a row written earlier may
// already hold an extraction recorded after the failing event (the rebuild
// undoes the whole group then).
Result<void> apply_document_events(
    RowWriter& rows, std::span<const store::StoredEvent<domain::documents::DocumentEvent>> events);

}  // namespace pelr::readmodel
