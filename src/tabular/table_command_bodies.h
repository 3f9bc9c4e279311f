#pragma once

// The IPC faces of the comparison-table commands: each body reads its
// arguments in the listed order (the first argument error is its answer and
// nothing runs), borrows the AppState for the call, and answers with the
// JSON text of its value or an error whose text the page shows unchanged.
//
//   create_table      matterId, name                  -> TabularTable (no columns)
//   add_column        tableId, name, prompt, format   -> TabularColumn
//   remove_column     tableId, columnId               -> null
//   list_tables       matterId                        -> [TabularTable], latest change first
//   get_grid          tableId                         -> TabularGrid
//   run_table         tableId                         -> null once the whole run is over
//   export_table      tableId, format, path           -> null once the file is written
//   list_review_rows  matterId                        -> [ReviewRow]
//
// The three changes are one request each to the command actor, whose table
// decision checks names and prompts; the matter is never looked up. The
// JSON forms are tabular_json.h's and review_rows.h's; the run is
// table_run.h, the export grid_export.h.
//
// Bodies run on worker threads, several at once, and block; the list is
// immutable.

#include <span>

#include "host/command_answer.h"

namespace pelr::tabular {

std::span<const host::NamedCommand> table_command_bodies();

}  // namespace pelr::tabular
