/*
 * Decodes the arguments of the workflow commands and passes them to the code that does the work,
 * so these functions hold no workflow rules of their own. Single changes go to the command actor
 * in state.commands, reads use state.read_pool, and the two operations that need several steps are
 * left to workflows.h. host::as_json wraps the outcome of commands that answer a value and
 * host::as_null that of commands that answer none. The table at the end ties each command name to
 * its function, and workflow_command_bodies hands it out.
 */
#include "tabular/workflow_command_bodies.h"

#include <array>
#include <utility>
#include <vector>

#include "readmodel/workflow_queries.h"
#include "tabular/workflow_json.h"
#include "tabular/workflows.h"

namespace pelr::tabular {

namespace {

Result<std::string> create_workflow_body(const json::Arguments& args, const host::AppState& state) {
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  auto body = args.required<std::string>("body");
  if (!body) return fail(std::move(body.error()));
  return host::as_json(ask_workflow(state.commands, std::move(*name), std::move(*body)));
}

// rename_workflow and edit_workflow_body: the id and one text, then one request.
template <class Request>
Result<std::string> workflow_text_body(const json::Arguments& args, const host::AppState& state,
                                       std::string_view key) {
  auto id = args.required<Uuid>("id");
  if (!id) return fail(std::move(id.error()));
  auto text = args.required<std::string>(key);
  if (!text) return fail(std::move(text.error()));
  // The braces fill Request by position, so a request type used with this template must take the
  // id first and the text second.
  return host::as_null(actors::ask_command(state.commands, Request{*id, std::move(*text)}));
}

Result<std::string> rename_workflow_body(const json::Arguments& args, const host::AppState& state) {
  // The key only selects the argument to read and name in the lookup; the template argument
  // decides what is changed, so the two must be kept in step.
  return workflow_text_body<actors::RenameWorkflow>(args, state, "name");
}

Result<std::string> edit_workflow_body_body(const json::Arguments& args,
                                            const host::AppState& state) {
  return workflow_text_body<actors::EditWorkflowBody>(args, state, "body");
}

Result<std::string> delete_workflow_body(const json::Arguments& args, const host::AppState& state) {
  auto id = args.required<Uuid>("id");
  if (!id) return fail(std::move(id.error()));
  return host::as_null(actors::ask_command(state.commands, actors::DeleteWorkflow{*id}));
}

Result<std::string> get_workflow_body(const json::Arguments& args, const host::AppState& state) {
  auto id = args.required<Uuid>("id");
  if (!id) return fail(std::move(id.error()));
  // load_workflow has already turned an id without a workflow into an error, so the page gets that
  // error here and not null.
  return host::as_json(load_workflow(state.read_pool, *id));
}

// The unused parameter stays so that the signature matches the other functions in the table.
Result<std::string> list_workflows_body(const json::Arguments&, const host::AppState& state) {
  return host::as_json(readmodel::list_workflows(state.read_pool));
}

Result<std::string> set_workflow_columns_body(const json::Arguments& args,
                                              const host::AppState& state) {
  auto id = args.required<Uuid>("id");
  if (!id) return fail(std::move(id.error()));
  // The whole list is decoded before the request is built, so a list that does not decode never
  // replaces the stored columns.
  auto columns = args.required<std::vector<domain::tabular::TabularColumn>>("columns");
  if (!columns) return fail(std::move(columns.error()));
  return host::as_null(
      actors::ask_command(state.commands, actors::SetWorkflowColumns{*id, std::move(*columns)}));
}

Result<std::string> save_table_as_workflow_body(const json::Arguments& args,
                                                const host::AppState& state) {
  auto table_id = args.required<Uuid>("tableId");
  if (!table_id) return fail(std::move(table_id.error()));
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  auto body = args.required<std::string>("body");
  if (!body) return fail(std::move(body.error()));
  // This call sends more than one request, so an error answered here does not prove that no
  // workflow was created.
  return host::as_json(
      save_table_as_workflow(state, *table_id, std::move(*name), std::move(*body)));
}

Result<std::string> start_table_from_workflow_body(const json::Arguments& args,
                                                   const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto workflow_id = args.required<Uuid>("workflowId");
  if (!workflow_id) return fail(std::move(workflow_id.error()));
  // Both ids have the same type, so swapping them would still compile.
  return host::as_json(start_table_from_workflow(state, *matter_id, *workflow_id));
}

// The array size is deduced, so a new command needs only its own entry here. Being a constant at
// namespace scope, the array outlives every span made from it.
constexpr std::array kWorkflowBodies{
    host::NamedCommand{"create_workflow", create_workflow_body},
    host::NamedCommand{"rename_workflow", rename_workflow_body},
    host::NamedCommand{"edit_workflow_body", edit_workflow_body_body},
    host::NamedCommand{"delete_workflow", delete_workflow_body},
    host::NamedCommand{"get_workflow", get_workflow_body},
    host::NamedCommand{"list_workflows", list_workflows_body},
    host::NamedCommand{"set_workflow_columns", set_workflow_columns_body},
    host::NamedCommand{"save_table_as_workflow", save_table_as_workflow_body},
    host::NamedCommand{"start_table_from_workflow", start_table_from_workflow_body},
};

}  // namespace

std::span<const host::NamedCommand> workflow_command_bodies() {
  return kWorkflowBodies;
}

}  // namespace pelr::tabular
