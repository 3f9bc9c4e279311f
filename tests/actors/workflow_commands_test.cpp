// Workflow requests through the command actor: the events, the `workflows`
// rows, the replies of a creation, and the refusals.

#include "command_test_support.h"
#include "domain/stream_ids.h"
#include "domain/workflows/workflow_event.h"
#include "readmodel/workflow_queries.h"

namespace pelr::actors::testing {
namespace {

namespace tabular = domain::tabular;
namespace workflows = domain::workflows;

// `stream` shows what was appended and `row` what the read model made of it; the tests check the
// two sides against each other and against the replies.
class WorkflowCommands : public CommandWorkspace {
 protected:
  std::vector<std::string> stream(const Uuid& id) {
    return stored_texts(domain::workflow_stream_id(id));
  }
  // A failed lookup and a missing row both come back as none.
  std::optional<readmodel::Workflow> row(const Uuid& id) {
    return readmodel::find_workflow(*pool_, id).value_or(std::nullopt);
  }
};

TEST_F(WorkflowCommands, CreateRepliesTheWorkflowAsStored) {
  // Moves the clock first, so the creation time is not simply the fixture's starting time.
  clock_.advance(250ms);
  Result<readmodel::Workflow> created = send(CreateWorkflow{"Lease review", "Check the rent."});
  ASSERT_TRUE(created) << created.error().message();
  auto stored = events<workflows::WorkflowEventCodec>(domain::workflow_stream_id(created->id));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "workflow");
  EXPECT_EQ(stream(created->id),
            std::vector<std::string>{
                R"({"type":"created","name":"Lease review","body":"Check the rent."})"});
  // The stored event has just a name and a body, so the empty columns and the authored origin are
  // what a creation implies. The id is generated and comes from the reply; both times are those of
  // the event.
  EXPECT_EQ(*created, (readmodel::Workflow{.id = created->id,
                                           .name = "Lease review",
                                           .body = "Check the rent.",
                                           .columns = {},
                                           .origin = workflows::Authored{},
                                           .created_at = stored[0].created_utc,
                                           .updated_at = stored[0].created_utc}));
  // The row must equal the reply in each field, so a caller may use either one.
  EXPECT_EQ(row(created->id), *created);
}

// Renaming to the current name is dropped, but setting equal columns is not, so the event counts
// below depend on which request is repeated.
TEST_F(WorkflowCommands, ChangesFollowTheDecisionAndTheRow) {
  Uuid id = send(CreateWorkflow{"Lease review", "Body"})->id;
  tabular::TabularColumn rent{Uuid::new_v4(), "Rent", "What is the rent?",
                              tabular::ColumnFormat::kCurrency};

  ASSERT_TRUE(send(RenameWorkflow{id, "Lease review"}));  // the current name: no event
  EXPECT_EQ(stream(id).size(), 1u);
  ASSERT_TRUE(send(RenameWorkflow{id, "Leases"}));
  ASSERT_TRUE(send(EditWorkflowBody{id, "New body"}));
  ASSERT_TRUE(send(SetWorkflowColumns{id, {rent}}));
  ASSERT_TRUE(send(SetWorkflowColumns{id, {rent}}));  // the same columns still append
  // One creation, one effective rename, one body edit and two column changes make five.
  EXPECT_EQ(stream(id).size(), 5u);
  EXPECT_EQ(row(id)->name, "Leases");
  EXPECT_EQ(row(id)->body, "New body");
  EXPECT_EQ(row(id)->columns, std::vector<tabular::TabularColumn>{rent});

  ASSERT_TRUE(send(DeleteWorkflow{id}));
  ASSERT_TRUE(send(DeleteWorkflow{id}));  // already deleted: no event
  // Only the first of the two deletions adds an event, the sixth; the second still succeeds.
  EXPECT_EQ(stream(id).size(), 6u);
  EXPECT_EQ(stream(id).back(), R"({"type":"deleted"})");
  // The row is gone although the stream keeps its history.
  EXPECT_FALSE(row(id));
}

TEST_F(WorkflowCommands, Refusals) {
  // A deleted workflow still has its stream, which lets a refusal tell it apart from an id that
  // was never used.
  Uuid deleted = send(CreateWorkflow{"Old", "Body"})->id;
  ASSERT_TRUE(send(DeleteWorkflow{deleted}));
  Uuid missing = Uuid::new_v4();
  expect_refusals({
      {"blank name",
       [&] {
         // A tab counts as blank just as a space does.
         return without_value(send(CreateWorkflow{" \t", "Body"}));
       },
       "a workflow name must not be empty"},
      {"blank body",
       [&] {
         return without_value(send(CreateWorkflow{"Name", ""}));
       },
       "a workflow body must not be empty"},
      {"rename deleted",
       [&] {
         return send(RenameWorkflow{deleted, "New"});
       },
       "this workflow has already been deleted"},
      {"columns of deleted",
       [&] {
         // The text differs from that of a rename: setting columns on a deleted workflow answers
         // as if it had never existed.
         return send(SetWorkflowColumns{deleted, {}});
       },
       "this workflow does not exist"},
      {"rename missing",
       [&] {
         return send(RenameWorkflow{missing, "New"});
       },
       "this workflow does not exist"},
      {"delete missing", [&] { return send(DeleteWorkflow{missing}); },
       "this workflow does not exist"},
  });
}

TEST_F(WorkflowCommands, AFailedRowUpdateIsLoggedWithTheWorkflow) {
  // Breaks the read model alone, so the creation can still append its event and reply.
  read_model_sql("DROP TABLE workflows");
  Result<readmodel::Workflow> created = send(CreateWorkflow{"Name", "Body"});
  ASSERT_TRUE(created);
  expect_failed_row_update(kRowUpdateFailed, "workflow_id", created->id,
                           "no such table: workflows");
  // A rebuild brings back the dropped table and fills it from the stored events, so the row lost
  // to the failed update reappears equal to the first reply.
  ASSERT_TRUE(rebuild());
  EXPECT_EQ(row(created->id), *created);
}

}  // namespace
}  // namespace pelr::actors::testing
