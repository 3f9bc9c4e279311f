#pragma once

// The IPC faces of the workflow (playbook) commands, each reading its
// arguments in the listed order (the first argument error is its answer and
// nothing runs) and answering the JSON text of its value or the error whose
// text the page shows unchanged:
//
//   create_workflow            name, body              -> Workflow (no columns)
//   rename_workflow            id, name                -> null
//   edit_workflow_body         id, body                -> null
//   delete_workflow            id                      -> null
//   get_workflow               id                      -> Workflow
//   list_workflows                                     -> [Workflow], latest change first
//   set_workflow_columns       id, columns [TabularColumn, ids as sent] -> null
//   save_table_as_workflow     tableId, name, body     -> Workflow
//   start_table_from_workflow  matterId, workflowId    -> the new table's id
//
// Names, bodies and columns go to the workflow decision as received; the
// JSON is workflow_json.h's, the multi-step operations workflows.h's.
// Bodies run on worker threads, several at once, and block; the list is
// immutable.

#include <span>

#include "host/command_answer.h"

namespace pelr::tabular {

std::span<const host::NamedCommand> workflow_command_bodies();

}  // namespace pelr::tabular
