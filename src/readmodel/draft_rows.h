#pragma once

// The row update of the three draft tables. Every time written is the stored
// event's creation time; the edited_at and deleted_at the events carry are
// stored nowhere.
//
//   created            insert or replace the `drafts` row, brief NULL,
//                      created_at = updated_at = the recorded time
//   briefSet           brief without its outer Unicode White_Space, NULL when
//                      nothing remains; updated_at moves
//   sectionAdded       the section keeps the position it has, else takes one
//                      more than the largest present (0 for the first); insert or
//                      replace the section row; updated_at moves. Separate
//                      statements, as for table columns
//   sectionRemoved     in one step: the section row and its content; updated_at
//   sectionEdited      in one step: title and brief, the section's content is
//                      dropped (every edit clears its outcome and text), updated_at
//   sectionStarted     content "generating", no text, no error
//   sectionDrafted     content "done" with the text
//   sectionTextEdited  content "done" with the text
//   sectionFailed      content "error" with the error text
//   deleted            in one step: the draft's contents, sections and row
//
// The four outcome events replace the whole content row and leave `drafts`
// alone. Positions are never renumbered. No statement checks that the draft or
// the section exists. A failure is the SQL layer's error. Callers as for the
// matter rows (matter_document_rows.h).

#include <span>

#include "base/result.h"
#include "base/uuid.h"
#include "domain/drafting/draft_event.h"
#include "readmodel/row_writer.h"
#include "store/records.h"

namespace pelr::readmodel {

// `draft_id` is the id of the event's stream "draft-{id}".
Result<void> apply_draft_event(RowWriter& rows, const Uuid& draft_id,
                               const store::StoredEvent<domain::drafting::DraftEvent>& event);

// The rows that apply_draft_event leaves after each of `events` in turn, the
// events of one draft in stream order, written with fewer statements: a
// section's content is written only by its last outcome event in `events` (a
// later one replaces the content row whole, and no row update reads content).
// For the rebuild, which holds whole streams. A failure leaves the rows as far
// as they got.
Result<void> apply_draft_events(
    RowWriter& rows, const Uuid& draft_id,
    std::span<const store::StoredEvent<domain::drafting::DraftEvent>> events);

}  // namespace pelr::readmodel
