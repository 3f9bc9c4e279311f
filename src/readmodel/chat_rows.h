#pragma once

// The row update of `chat_messages`: one row per turn of a matter's current
// thread, that is the turns appended since its last thread deletion.
//
//   turnAppended   insert or replace the row of the message id: role and status
//                  as JSON strings (quotes included), provider, model and error
//                  or NULL, citations "[]" whatever the content holds, and the
//                  event's stream version as seq
//   threadDeleted  delete every row of the matter
//
// The version keeps counting across deletions, so the first turn of a new
// thread has a seq above 0 and ascending seq is the order of appending.
// A failure is the SQL layer's error; nothing of the event is written.
// Callers as for the matter rows (matter_document_rows.h).

#include "base/result.h"
#include "base/uuid.h"
#include "domain/chat/chat_event.h"
#include "readmodel/row_writer.h"
#include "store/records.h"

namespace pelr::readmodel {

// `matter_id` is the id of the event's stream "chat-{id}".
Result<void> apply_chat_event(RowWriter& rows, const Uuid& matter_id,
                              const store::StoredEvent<domain::chat::ChatEvent>& event);

}  // namespace pelr::readmodel
