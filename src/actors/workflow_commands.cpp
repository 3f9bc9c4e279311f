// Workflows (playbooks): the aggregate shape on "workflow-" + id with the
// workflow decision and the `workflows` row. Workflows belong to no matter.

#include <utility>

#include "actors/command_handlers.h"
#include "actors/command_patterns.h"
#include "domain/stream_ids.h"
#include "domain/workflows/workflow_aggregate.h"
#include "readmodel/workflow_rows.h"

namespace pelr::actors {

namespace workflows = domain::workflows;

namespace {

// The events go to stream_id while the rows are keyed by workflow_id, and nothing here checks that
// the two belong together: the caller must pass a matching pair. Both lambdas capture by
// reference, so the command and the id must stay alive for the whole call.
auto run_workflow_command(const CommandActorState& state, std::string_view stream_id,
                          const Uuid& workflow_id, const workflows::WorkflowCommand& command) {
  return run_aggregate_pattern<workflows::WorkflowAggregate>(
      state, stream_id,
      [&](const workflows::WorkflowAggregate& workflow) {
        return workflows::decide_workflow_command(workflow, command);
      },
      [&](readmodel::RowWriter& rows, const auto& event) {
        return readmodel::apply_workflow_event(rows, workflow_id, event);
      },
      {kProjectionFailed, "workflow_id", workflow_id});
}

}  // namespace

// Passes the error on and drops the stored events, which the rename, edit, column and delete
// requests have no use for.
Result<void> execute_workflow_command(const CommandActorState& state, std::string_view stream_id,
                                      const Uuid& workflow_id,
                                      const workflows::WorkflowCommand& command) {
  auto stored = run_workflow_command(state, stream_id, workflow_id, command);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return {};
}

// Name and body are copied into the command because the reply below needs them again; they are
// moved only once the command has succeeded.
Result<readmodel::Workflow> handle(const CommandActorState& state, CreateWorkflow request) {
  Uuid workflow_id = Uuid::new_v4();
  auto stored =
      run_workflow_command(state, domain::workflow_stream_id(workflow_id), workflow_id,
                           workflows::CreateWorkflow{.name = request.name, .body = request.body});
  if (!stored) return std::unexpected(std::move(stored.error()));
  // Guards the front() call below, which needs at least one stored event.
  if (stored->empty()) return std::unexpected(create_no_event_error("workflow", workflow_id));
  UtcTime created = stored->front().created_utc;
  // This reply is put together by hand, not read from the stored row, so its empty columns,
  // Authored origin and equal times must stay in step with what apply_workflow_event writes for a
  // created workflow.
  return readmodel::Workflow{.id = workflow_id,
                             .name = std::move(request.name),
                             .body = std::move(request.body),
                             .columns = {},
                             .origin = workflows::Authored{},
                             .created_at = created,
                             .updated_at = created};
}

// Only the name is moved out of the request; the id is a separate member and remains readable for
// the other arguments.
Result<void> handle(const CommandActorState& state, RenameWorkflow request) {
  return execute_workflow_command(state, domain::workflow_stream_id(request.workflow_id),
                                  request.workflow_id,
                                  workflows::RenameWorkflow{std::move(request.name)});
}

Result<void> handle(const CommandActorState& state, EditWorkflowBody request) {
  return execute_workflow_command(state, domain::workflow_stream_id(request.workflow_id),
                                  request.workflow_id,
                                  workflows::EditWorkflowBody{std::move(request.body)});
}

// The command carries the complete column list from the request, not a difference from the present
// columns.
Result<void> handle(const CommandActorState& state, SetWorkflowColumns request) {
  return execute_workflow_command(state, domain::workflow_stream_id(request.workflow_id),
                                  request.workflow_id,
                                  workflows::SetWorkflowColumns{std::move(request.columns)});
}

// Deletion takes the same decide, append and project path as an edit. The command is empty because
// the stream and the id already say which workflow is meant.
Result<void> handle(const CommandActorState& state, DeleteWorkflow request) {
  return execute_workflow_command(state, domain::workflow_stream_id(request.workflow_id),
                                  request.workflow_id, workflows::DeleteWorkflow{});
}

}  // namespace pelr::actors
