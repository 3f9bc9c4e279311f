// The workflow decision: refusals, the order of its checks, the limits at and
// past their bounds, and the commands that yield no event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/aggregate.h"
#include "domain/decide_test_support.h"
#include "domain/workflows/workflow_decisions.h"

namespace pelr::domain::workflows {
namespace {

using tabular::ColumnFormat;
using tabular::TabularColumn;
using testing::id;
using testing::repeat;
using Events = std::vector<WorkflowEvent>;

// The texts are literals, so MessagesOfEveryVariant fails as soon as workflow_error_message words
// one of them differently.
const std::string kNotFound = "this workflow does not exist";
const std::string kAlreadyDeleted = "this workflow has already been deleted";
const std::string kEmptyName = "a workflow name must not be empty";
const std::string kLongName = "a workflow name must be at most 200 characters";
const std::string kEmptyBody = "a workflow body must not be empty";
const std::string kLongBody = "a workflow body must be at most 20000 characters";
const std::string kTooMany = "a workflow may hold at most 50 columns";

// Each history is the starting point of a case: kNone is a stream with no event, and kDeleted
// keeps its Created event, so the two can be told apart by the decision.
const Events kNone{};
const Events kLive{Created{"Lease review", "Check every lease."}};
const Events kDeleted{Created{"Lease review", "Check every lease."}, Deleted{}};
// The later events replace both the name and the body, so a case on this history shows whether a
// command is compared with the current values or with those of Created. Renaming to "Leases"
// yields nothing here, while the first body, "Check every lease.", counts as a change.
const Events kRenamed{Created{"Lease review", "Check every lease."}, Renamed{"Leases"},
                      BodyEdited{"Check them all."}};

// n goes through id(), which fills exactly two digits, so it must stay between 0 and 99.
TabularColumn column(int n, std::string name = "Term", std::string prompt = "What is the term?") {
  return {id(n), name, prompt, ColumnFormat::kText};
}

std::vector<TabularColumn> columns(int count) {
  std::vector<TabularColumn> list;
  // The remainder keeps the ids within 10 to 89, two digits for any count. Ids repeat from the
  // 81st column on, as i = 80 gives 10 again; the 51 columns used below get 10 to 60, all
  // distinct.
  for (int i = 0; i < count; ++i) list.push_back(column(10 + i % 80));
  return list;
}

using Case = testing::DecisionCase<WorkflowAggregate, WorkflowCommand>;

// A row reads: label, history, command, expected events, expected message. An empty message means
// the command is accepted, so {} with "" is an accepted command without an event, while {} with a
// text is a refusal.
void run(const std::vector<Case>& cases) {
  testing::expect_decisions(cases,
                            [](const WorkflowAggregate& state, const WorkflowCommand& command) {
                              return decide_workflow_command(state, command);
                            });
}

TEST(WorkflowDecision, Create) {
  auto created = [](std::string name, std::string body) { return Events{Created{name, body}}; };
  // The first two rows each carry two faults and so fix the order: the name is judged before the
  // body. Limits count characters and not bytes: 200 characters of three bytes pass although they
  // take 600 bytes. Blank covers Unicode spaces too, as the body of U+00A0 and U+2003 shows. The
  // blank test does not alter the text, so " Leases " goes into the event with its spaces.
  run({
      {"blank name and blank body", kNone, CreateWorkflow{" ", "\n"}, {}, kEmptyName},
      {"long name and blank body", kNone, CreateWorkflow{repeat("n", 201), ""}, {}, kLongName},
      {"blank body", kNone, CreateWorkflow{"Leases", "\u00a0\u2003"}, {}, kEmptyBody},
      {"name of 200 three-byte characters", kNone, CreateWorkflow{repeat("\u4e2d", 200), "b"},
       created(repeat("\u4e2d", 200), "b"), ""},
      {"name of 201 characters", kNone, CreateWorkflow{repeat("\u4e2d", 201), "b"}, {}, kLongName},
      {"body of 20000 two-byte characters", kNone, CreateWorkflow{"n", repeat("\u00e9", 20000)},
       created("n", repeat("\u00e9", 20000)), ""},
      {"body of 20001 characters", kNone, CreateWorkflow{"n", repeat("b", 20001)}, {}, kLongBody},
      {"texts kept with their blanks", kNone, CreateWorkflow{" Leases ", "\tbody\n"},
       created(" Leases ", "\tbody\n"), ""},
      {"the state is not looked at", kDeleted, CreateWorkflow{"Leases", "body"},
       created("Leases", "body"), ""},
  });
}

TEST(WorkflowDecision, RenameAndEditBody) {
  // Rows with two faults fix the order for both commands: a missing stream first, then a deleted
  // workflow, then the text itself. Only a valid text is compared with the current one, and an
  // equal text is accepted without an event. That comparison is exact: a trailing space or a
  // capital letter makes a new name.
  run({
      {"rename, no stream", kNone, RenameWorkflow{"Leases"}, {}, kNotFound},
      {"rename, no stream, blank name", kNone, RenameWorkflow{" "}, {}, kNotFound},
      {"rename, deleted, blank name", kDeleted, RenameWorkflow{" "}, {}, kAlreadyDeleted},
      {"rename, blank", kLive, RenameWorkflow{"\t"}, {}, kEmptyName},
      {"rename, 201 characters", kLive, RenameWorkflow{repeat("\U0001f600", 201)}, {}, kLongName},
      {"rename, 200 characters",
       kLive,
       RenameWorkflow{repeat("\U0001f600", 200)},
       {Renamed{repeat("\U0001f600", 200)}},
       ""},
      {"rename to the current name", kLive, RenameWorkflow{"Lease review"}, {}, ""},
      {"rename to the latest name", kRenamed, RenameWorkflow{"Leases"}, {}, ""},
      {"rename with a trailing space",
       kLive,
       RenameWorkflow{"Lease review "},
       {Renamed{"Lease review "}},
       ""},
      {"rename in other letter case",
       kLive,
       RenameWorkflow{"Lease Review"},
       {Renamed{"Lease Review"}},
       ""},
      {"edit, no stream", kNone, EditWorkflowBody{"x"}, {}, kNotFound},
      {"edit, deleted, blank body", kDeleted, EditWorkflowBody{""}, {}, kAlreadyDeleted},
      {"edit, blank", kLive, EditWorkflowBody{"\r\n"}, {}, kEmptyBody},
      {"edit, 20001 characters", kLive, EditWorkflowBody{repeat("b", 20001)}, {}, kLongBody},
      {"edit, 20000 characters",
       kLive,
       EditWorkflowBody{repeat("b", 20000)},
       {BodyEdited{repeat("b", 20000)}},
       ""},
      {"edit to the current body", kLive, EditWorkflowBody{"Check every lease."}, {}, ""},
      {"edit to the latest body", kRenamed, EditWorkflowBody{"Check them all."}, {}, ""},
      {"edit to a new body",
       kRenamed,
       EditWorkflowBody{"Check every lease."},
       {BodyEdited{"Check every lease."}},
       ""},
  });
}

TEST(WorkflowDecision, SetColumns) {
  const auto fifty = columns(50);
  // Column 11 has a blank prompt and column 12 a blank name. The expected refusal names the
  // prompt, so each column is checked in full before the next; a pass over all names first would
  // report the name instead.
  const std::vector<TabularColumn> blank_prompt_then_blank_name{column(10), column(11, "Rent", " "),
                                                                column(12, " ")};
  const std::vector<TabularColumn> repeated_ids{column(10), column(10, "Term again")};
  // This list breaks two rules, the count and the blank first name. On kNone it must still give
  // kNotFound, and on kLive kTooMany, which places the state check before the count and the count
  // before the look at single columns.
  auto fifty_one_blank = columns(51);
  fifty_one_blank[0].name = "";
  // A deleted workflow is answered with kNotFound here, whereas rename and edit answer
  // kAlreadyDeleted. An empty list is a valid value and yields a ColumnsSet event with no columns.
  run({
      {"no stream", kNone, SetWorkflowColumns{fifty_one_blank}, {}, kNotFound},
      {"deleted", kDeleted, SetWorkflowColumns{{}}, {}, kNotFound},
      {"51 columns before any column is looked at",
       kLive,
       SetWorkflowColumns{fifty_one_blank},
       {},
       kTooMany},
      {"50 columns", kLive, SetWorkflowColumns{fifty}, {ColumnsSet{fifty}}, ""},
      {"no columns", kLive, SetWorkflowColumns{{}}, {ColumnsSet{{}}}, ""},
      {"the first faulty column decides",
       kLive,
       SetWorkflowColumns{blank_prompt_then_blank_name},
       {},
       "a column prompt must not be empty"},
      {"blank name",
       kLive,
       SetWorkflowColumns{{column(10, "\u2028")}},
       {},
       "a column name must not be empty"},
      {"name of 201 characters",
       kLive,
       SetWorkflowColumns{{column(10, repeat("n", 201))}},
       {},
       "a column name must be at most 200 characters"},
      {"prompt of 20001 characters",
       kLive,
       SetWorkflowColumns{{column(10, "Term", repeat("p", 20001))}},
       {},
       "a column prompt must be at most 20000 characters"},
      {"limits reached",
       kLive,
       SetWorkflowColumns{{column(10, repeat("n", 200), repeat("p", 20000))}},
       {ColumnsSet{{column(10, repeat("n", 200), repeat("p", 20000))}}},
       ""},
      {"ids are not checked",
       kLive,
       SetWorkflowColumns{repeated_ids},
       {ColumnsSet{repeated_ids}},
       ""},
  });
}

// Unlike rename and edit, setting columns is not compared with the current state, so an unchanged
// list still yields an event.
TEST(WorkflowDecision, TheSameColumnsTwiceGiveTwoEvents) {
  auto state = fold<WorkflowAggregate>(kLive);
  for (int i = 0; i < 2; ++i) {
    auto decided = decide_workflow_command(state, SetWorkflowColumns{columns(3)});
    ASSERT_TRUE(decided);
    ASSERT_EQ(decided->size(), 1u);
    // Applying the event makes the second pass start from a state that already holds these three
    // columns. Without it both passes would decide on the same fresh state and show nothing about
    // repetition.
    state.apply(decided->front());
  }
}

TEST(WorkflowDecision, Delete) {
  // Deleting twice is accepted and yields no event, but deleting a stream that never began is
  // refused.
  run({
      {"no stream", kNone, DeleteWorkflow{}, {}, kNotFound},
      {"live", kLive, DeleteWorkflow{}, {Deleted{}}, ""},
      {"deleted", kDeleted, DeleteWorkflow{}, {}, ""},
  });
}

TEST(WorkflowDecision, MessagesOfEveryVariant) {
  // The loop checks only the variants listed here, so a new WorkflowError needs its own row.
  const std::vector<std::pair<WorkflowError, std::string>> expected{
      {WorkflowError::kEmptyName, kEmptyName},
      {WorkflowError::kNameTooLong, kLongName},
      {WorkflowError::kEmptyBody, kEmptyBody},
      {WorkflowError::kTooManyColumns, kTooMany},
      {WorkflowError::kEmptyColumnName, "a column name must not be empty"},
      {WorkflowError::kEmptyColumnPrompt, "a column prompt must not be empty"},
      {WorkflowError::kBodyTooLong, kLongBody},
      {WorkflowError::kAlreadyDeleted, kAlreadyDeleted},
      {WorkflowError::kNotFound, kNotFound},
      {WorkflowError::kColumnNameTooLong, "a column name must be at most 200 characters"},
      {WorkflowError::kColumnPromptTooLong, "a column prompt must be at most 20000 characters"},
  };
  for (const auto& [error, text] : expected) EXPECT_EQ(workflow_error_message(error), text);

  EXPECT_TRUE(validate_workflow_name(repeat("n", 200)));
  EXPECT_TRUE(validate_workflow_body("b"));
  auto refused = validate_workflow_body(" ");
  // Stops the test if the body was accepted, because the next line reads the error of the result.
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(WorkflowError::kEmptyBody));
}

}  // namespace
}  // namespace pelr::domain::workflows
