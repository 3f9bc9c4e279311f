#pragma once

// Workflows (playbooks) and the exchange of column sets between workflows
// and comparison tables. Every change is one request to the command actor,
// whose workflow and table decisions check every text and limit; the steps
// of one operation are sent one after another and are not undone when a
// later one fails.
//
//   load_workflow        the workflow from the read table, or "workflow not
//                        found" (never created, or deleted)
//   ask_workflow         a new workflow with `name` and `body`, no columns,
//                        authored; the decision's refusal otherwise
//   save_table_as_workflow
//                        the table's columns (names, prompts and formats, in
//                        column order, each under a fresh id) kept as a new
//                        workflow: "table not found" before anything is
//                        created; a refused create creates nothing; a refused
//                        column set leaves the new workflow without columns.
//                        Answers the created workflow with those columns (its
//                        updatedAt that of its creation).
//   start_table_from_workflow
//                        a new table in `matter_id` named after the workflow,
//                        with its columns added in order (new ids minted by
//                        the table decision); "workflow not found", or "this
//                        workflow has no columns to start a table from"
//                        before anything is created. The matter is not looked
//                        up. Answers the new table's id; the table is not run.
//
// Blocking (each waits for the command actor); any thread.

#include <string>

#include "base/result.h"
#include "base/uuid.h"
#include "host/app_state.h"
#include "readmodel/records.h"

namespace pelr::tabular {

Result<readmodel::Workflow> load_workflow(const base::sqlite::Pool& read_pool,
                                          const Uuid& workflow_id);

Result<readmodel::Workflow> ask_workflow(const actors::CommandActor& commands, std::string name,
                                         std::string body);

Result<readmodel::Workflow> save_table_as_workflow(const host::AppState& state,
                                                   const Uuid& table_id, std::string name,
                                                   std::string body);

Result<Uuid> start_table_from_workflow(const host::AppState& state, const Uuid& matter_id,
                                       const Uuid& workflow_id);

}  // namespace pelr::tabular
