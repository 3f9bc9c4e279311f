/*
 * Copies column sets between tables and workflows by reading the source from the read pool and
 * then sending requests to the command actor in sequence. Both copying operations finish their
 * lookup before the first request, and the later requests need the id that the first one answers.
 */
#include "tabular/workflows.h"

#include <utility>
#include <vector>

#include "readmodel/workflow_queries.h"
#include "tabular/require_table.h"
#include "tabular/tabular_errors.h"

namespace pelr::tabular {

namespace tab = domain::tabular;

Result<readmodel::Workflow> load_workflow(const base::sqlite::Pool& read_pool,
                                          const Uuid& workflow_id) {
  auto workflow = readmodel::find_workflow(read_pool, workflow_id);
  if (!workflow) return fail(std::move(workflow.error()));
  // The outer result fails when the query fails; the optional inside it is empty when the query
  // ran but found no workflow.
  if (!*workflow) return fail(workflow_not_found());
  return std::move(**workflow);
}

Result<readmodel::Workflow> ask_workflow(const actors::CommandActor& commands, std::string name,
                                         std::string body) {
  return actors::ask_command(commands, actors::CreateWorkflow{std::move(name), std::move(body)});
}

Result<readmodel::Workflow> save_table_as_workflow(const host::AppState& state,
                                                   const Uuid& table_id, std::string name,
                                                   std::string body) {
  auto grid = require_table(state.read_pool, table_id);
  if (!grid) return fail(std::move(grid.error()));
  std::vector<tab::TabularColumn> columns;
  for (const tab::TabularColumn& column : grid->table.columns) {
    columns.push_back({Uuid::new_v4(), column.name, column.prompt, column.format});
  }
  auto workflow = ask_workflow(state.commands, std::move(name), std::move(body));
  if (!workflow) return fail(std::move(workflow.error()));
  // The request gets a copy of the columns because the list is still needed for the answer.
  auto set = actors::ask_command(state.commands, actors::SetWorkflowColumns{workflow->id, columns});
  if (!set) return fail(std::move(set.error()));
  // The workflow in hand dates from before the columns were set, so they are filled in here
  // without a second read.
  workflow->columns = std::move(columns);
  return workflow;
}

Result<Uuid> start_table_from_workflow(const host::AppState& state, const Uuid& matter_id,
                                       const Uuid& workflow_id) {
  auto workflow = load_workflow(state.read_pool, workflow_id);
  if (!workflow) return fail(std::move(workflow.error()));
  if (workflow->columns.empty()) return fail(workflow_has_no_columns());
  auto table = actors::ask_command(state.commands, actors::CreateTable{matter_id, workflow->name});
  if (!table) return fail(std::move(table.error()));
  for (tab::TabularColumn& column : workflow->columns) {
    // Each column is its own request, sent in stored order. If the third of five is refused, the
    // new table remains with the first two and the caller gets the error, not the table's id.
    auto added = actors::ask_command(state.commands,
                                     actors::AddColumn{table->id, std::move(column.name),
                                                       std::move(column.prompt), column.format});
    if (!added) return fail(std::move(added.error()));
  }
  return table->id;
}

}  // namespace pelr::tabular
