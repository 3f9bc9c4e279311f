#pragma once

// The workflow decision: one `WorkflowCommand` and the workflow's folded state
// in, the events to append (none or one) or a `WorkflowError` out.
//
// Pure. The command actor rehydrates workflow_stream_id(id), calls the
// decision, appends what it returns and replies with the error's message
// unchanged. The events own copies of the command's texts and columns.
//
// Checks run in the order listed; the first that fails decides:
//   CreateWorkflow      name check, body check; the state is not looked at -> `created`
//   RenameWorkflow      never created -> kNotFound; deleted -> kAlreadyDeleted; name
//                       check; the current name (same bytes) -> no event; else `renamed`
//   EditWorkflowBody    never created -> kNotFound; deleted -> kAlreadyDeleted; body
//                       check; the current body -> no event; else `bodyEdited`
//   SetWorkflowColumns  never created or deleted -> kNotFound; over 50 columns ->
//                       kTooManyColumns before any column is looked at; then each
//                       column in order by the rules of column_checks.h -> `columnsSet`
//                       with the columns exactly as given, also when they equal the
//                       current ones or are none (ids and formats are not checked)
//   DeleteWorkflow      never created -> kNotFound; deleted -> no event; else `deleted`
// Name check: blank -> kEmptyName, over 200 characters -> kNameTooLong. Body
// check: blank -> kEmptyBody, over 20000 characters -> kBodyTooLong (blank and
// length as in text_limits.h). No command yields `originRecorded`.

#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "domain/tabular/tabular_column.h"
#include "domain/workflows/workflow_aggregate.h"
#include "domain/workflows/workflow_event.h"

namespace pelr::domain::workflows {

inline constexpr std::size_t kWorkflowNameMaxChars = 200;
inline constexpr std::size_t kWorkflowBodyMaxChars = 20000;
inline constexpr std::size_t kWorkflowMaxColumns = 50;

struct CreateWorkflow {
  std::string name;
  std::string body;
};

struct RenameWorkflow {
  std::string name;
};

struct EditWorkflowBody {
  std::string body;
};

struct SetWorkflowColumns {
  std::vector<tabular::TabularColumn> columns;
};

struct DeleteWorkflow {};

using WorkflowCommand = std::variant<CreateWorkflow, RenameWorkflow, EditWorkflowBody,
                                     SetWorkflowColumns, DeleteWorkflow>;

// In declaration order, with their messages:
//   kEmptyName            "a workflow name must not be empty"
//   kNameTooLong          "a workflow name must be at most 200 characters"
//   kEmptyBody            "a workflow body must not be empty"
//   kTooManyColumns       "a workflow may hold at most 50 columns"
//   kEmptyColumnName      "a column name must not be empty"
//   kEmptyColumnPrompt    "a column prompt must not be empty"
//   kBodyTooLong          "a workflow body must be at most 20000 characters"
//   kAlreadyDeleted       "this workflow has already been deleted"
//   kNotFound             "this workflow does not exist"
//   kColumnNameTooLong    "a column name must be at most 200 characters"
//   kColumnPromptTooLong  "a column prompt must be at most 20000 characters"
enum class WorkflowError {
  kEmptyName,
  kNameTooLong,
  kEmptyBody,
  kTooManyColumns,
  kEmptyColumnName,
  kEmptyColumnPrompt,
  kBodyTooLong,
  kAlreadyDeleted,
  kNotFound,
  kColumnNameTooLong,
  kColumnPromptTooLong,
};

std::string workflow_error_message(WorkflowError error);

Result<void> validate_workflow_name(std::string_view name);
Result<void> validate_workflow_body(std::string_view body);

Result<std::vector<WorkflowEvent>> decide_workflow_command(const WorkflowAggregate& state,
                                                           const WorkflowCommand& command);

}  // namespace pelr::domain::workflows
