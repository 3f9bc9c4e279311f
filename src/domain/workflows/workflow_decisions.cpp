/*
 * Checks a workflow command against the folded state and returns the events it leads to, or an
 * error. decide_workflow_command picks a branch by the command's type, and that branch runs its
 * state checks before its text checks. Every error starts in refuse, which joins the kind to its
 * message, and outer branches pass it on as it is. The state is only read; a returned event takes
 * effect when WorkflowAggregate::apply folds it.
 */
#include "domain/workflows/workflow_decisions.h"

#include <fmt/format.h>

#include <utility>

#include "domain/overloaded.h"
#include "domain/tabular/column_checks.h"
#include "domain/text_limits.h"

namespace pelr::domain::workflows {
namespace {

using Events = std::vector<WorkflowEvent>;
using tabular::ColumnFault;

// Returns a bare std::unexpected, so the same call fits both Result<void> and Result<Events>.
std::unexpected<Error> refuse(WorkflowError error) {
  return fail(error, workflow_error_message(error));
}

// A value added to ColumnFault needs a case here as well: without one, control would reach
// std::unreachable, which is undefined behaviour.
WorkflowError as_workflow_error(ColumnFault fault) {
  switch (fault) {
    case ColumnFault::kEmptyName:
      return WorkflowError::kEmptyColumnName;
    case ColumnFault::kNameTooLong:
      return WorkflowError::kColumnNameTooLong;
    case ColumnFault::kEmptyPrompt:
      return WorkflowError::kEmptyColumnPrompt;
    case ColumnFault::kPromptTooLong:
      return WorkflowError::kColumnPromptTooLong;
  }
  std::unreachable();
}

// Rename and body edits refuse alike on a workflow that is not live.
Result<void> check_live(const WorkflowAggregate& state) {
  // Tested before `deleted`, which means something only for a workflow that was created.
  if (!state.exists) return refuse(WorkflowError::kNotFound);
  if (state.deleted) return refuse(WorkflowError::kAlreadyDeleted);
  return {};
}

Result<Events> decide_columns(const WorkflowAggregate& state, const SetWorkflowColumns& c) {
  // check_live is not used here because it would answer kAlreadyDeleted for a deleted workflow,
  // where this command answers kNotFound.
  if (!state.exists || state.deleted) return refuse(WorkflowError::kNotFound);
  // Refusing here also bounds the loop below to 50 columns.
  if (c.columns.size() > kWorkflowMaxColumns) return refuse(WorkflowError::kTooManyColumns);
  for (const auto& column : c.columns) {
    // An empty result means both texts pass. The first faulty column ends the loop, and the error
    // tells the kind of fault but not which column had it.
    if (auto fault = tabular::check_column_texts(column.name, column.prompt)) {
      return refuse(as_workflow_error(*fault));
    }
  }
  // An empty list skips the loop and arrives here, which is how a workflow's columns are cleared.
  return Events{ColumnsSet{c.columns}};
}

}  // namespace

// Limits are formatted from the constants the checks use, so a changed limit shows up in the text
// too. Column messages are taken from the tabular code to keep one wording for both. Each new
// WorkflowError needs a case, since falling out of the switch is undefined behaviour.
std::string workflow_error_message(WorkflowError error) {
  switch (error) {
    case WorkflowError::kEmptyName:
      return "a workflow name must not be empty";
    case WorkflowError::kNameTooLong:
      return fmt::format("a workflow name must be at most {} characters", kWorkflowNameMaxChars);
    case WorkflowError::kEmptyBody:
      return "a workflow body must not be empty";
    case WorkflowError::kTooManyColumns:
      return fmt::format("a workflow may hold at most {} columns", kWorkflowMaxColumns);
    case WorkflowError::kEmptyColumnName:
      return tabular::column_fault_message(ColumnFault::kEmptyName);
    case WorkflowError::kEmptyColumnPrompt:
      return tabular::column_fault_message(ColumnFault::kEmptyPrompt);
    case WorkflowError::kBodyTooLong:
      return fmt::format("a workflow body must be at most {} characters", kWorkflowBodyMaxChars);
    case WorkflowError::kAlreadyDeleted:
      return "this workflow has already been deleted";
    case WorkflowError::kNotFound:
      return "this workflow does not exist";
    case WorkflowError::kColumnNameTooLong:
      return tabular::column_fault_message(ColumnFault::kNameTooLong);
    case WorkflowError::kColumnPromptTooLong:
      return tabular::column_fault_message(ColumnFault::kPromptTooLong);
  }
  std::unreachable();
}

Result<void> validate_workflow_name(std::string_view name) {
  // Blankness is tested first, so a name of 201 spaces is reported as empty, not as too long.
  if (is_blank(name)) return refuse(WorkflowError::kEmptyName);
  if (is_longer_than(name, kWorkflowNameMaxChars)) return refuse(WorkflowError::kNameTooLong);
  return {};
}

Result<void> validate_workflow_body(std::string_view body) {
  if (is_blank(body)) return refuse(WorkflowError::kEmptyBody);
  // Characters are counted, not bytes: 20000 times "é" passes although it takes 40000 bytes in
  // UTF-8.
  if (is_longer_than(body, kWorkflowBodyMaxChars)) return refuse(WorkflowError::kBodyTooLong);
  return {};
}

Result<std::vector<WorkflowEvent>> decide_workflow_command(const WorkflowAggregate& state,
                                                           const WorkflowCommand& command) {
  // std::visit needs the same return type from each branch, and refusals and events differ in
  // type, hence the spelled-out Result<Events>. For the same reason an error from a Result<void>
  // check is wrapped again with fail.
  return std::visit(overloaded{
                        [&](const CreateWorkflow& c) -> Result<Events> {
                          if (auto ok = validate_workflow_name(c.name); !ok)
                            return fail(ok.error());
                          if (auto ok = validate_workflow_body(c.body); !ok)
                            return fail(ok.error());
                          return Events{Created{c.name, c.body}};
                        },
                        [&](const RenameWorkflow& c) -> Result<Events> {
                          if (auto ok = check_live(state); !ok) return fail(ok.error());
                          if (auto ok = validate_workflow_name(c.name); !ok)
                            return fail(ok.error());
                          // Compared after validation, so an invalid name is refused even if it is
                          // the current one. "NDA" to "NDA " is a change, because blanks at the
                          // ends count.
                          if (c.name == state.name) return Events{};
                          return Events{Renamed{c.name}};
                        },
                        [&](const EditWorkflowBody& c) -> Result<Events> {
                          if (auto ok = check_live(state); !ok) return fail(ok.error());
                          if (auto ok = validate_workflow_body(c.body); !ok)
                            return fail(ok.error());
                          // Returning no event matters beyond saving space: a needless bodyEdited
                          // would make apply reset a Shipped origin to Authored.
                          if (c.body == state.body) return Events{};
                          return Events{BodyEdited{c.body}};
                        },
                        [&](const SetWorkflowColumns& c) { return decide_columns(state, c); },
                        [&](const DeleteWorkflow&) -> Result<Events> {
                          if (!state.exists) return refuse(WorkflowError::kNotFound);
                          // Deleting twice succeeds with nothing to append, so a repeated command
                          // does no harm; check_live would refuse it.
                          if (state.deleted) return Events{};
                          return Events{Deleted{}};
                        },
                    },
                    command);
}

}  // namespace pelr::domain::workflows
