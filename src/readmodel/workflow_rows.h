#pragma once

// The row update of `workflows`. Workflow events carry no times: every time
// written is the stored event's creation time (`created_utc`).
//
//   created         insert or replace id, name, body, created_at and updated_at;
//                   columns_json and origin_json take their defaults "[]" and
//                   {"kind":"authored"}
//   renamed         name, origin back to authored, updated_at
//   bodyEdited      body, origin back to authored, updated_at
//   columnsSet      columns_json (compact array), origin back to authored,
//                   updated_at
//   originRecorded  origin_json = the origin's JSON, updated_at
//   deleted         delete the row
//
// Only originRecorded writes an origin other than authored, and it lasts until
// the next rename, body edit or column change. A failure is the SQL layer's
// error; nothing of the event is written. Callers as for the matter rows.

#include "base/result.h"
#include "base/uuid.h"
#include "domain/workflows/workflow_event.h"
#include "readmodel/row_writer.h"
#include "store/records.h"

namespace pelr::readmodel {

// `workflow_id` is the id of the event's stream "workflow-{id}".
Result<void> apply_workflow_event(
    RowWriter& rows, const Uuid& workflow_id,
    const store::StoredEvent<domain::workflows::WorkflowEvent>& event);

}  // namespace pelr::readmodel
