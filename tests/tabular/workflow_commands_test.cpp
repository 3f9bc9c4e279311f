// The workflow (playbook) commands and the exchange of column sets between
// workflows and tables, as the page calls them.

#include <gtest/gtest.h>

#include "tabular/workflow_command_bodies.h"
#include "tabular_workspace.h"

namespace pelr::tabular::testing {
namespace {

// Drives the workflow commands through JSON arguments and compares their answers, or their refusal
// texts, with what the page would get. Each test runs on the application that the base fixture
// starts, and two callers work on that one state: the inherited one runs table commands,
// workflows_ runs workflow commands. Column sets can therefore go from a table into a workflow and
// on into a new table within one test. The helpers build arguments and unpack answers, so an id
// returned by one command feeds the next.
class WorkflowCommands : public TabularWorkspace {
 protected:
  // The base constructor has filled state_ by the time this runs. On the way out workflows_ is
  // destroyed before the base destructor resets state_, so it does not outlast the application.
  WorkflowCommands() : workflows_(workflow_command_bodies(), state_) {}

  std::string create(const std::string& name, const std::string& body) {
    return workflows_.ok("create_workflow",
                         json::write(json::Object{{"name", name}, {"body", body}}));
  }
  // Dereferences without checking, so it needs the JSON of a workflow that was really created,
  // such as the result of create().
  std::string id_of(const std::string& workflow_json) {
    return *json::parse(workflow_json)->get("id").as_string();
  }
  // Each call makes a new id, so two columns built from the same name and prompt still differ.
  static json::Value column(const std::string& name, const std::string& prompt,
                            const std::string& format = "text") {
    return json::Object{
        {"id", Uuid::new_v4().to_string()}, {"name", name}, {"prompt", prompt}, {"format", format}};
  }
  // Gives back the answer or the refusal text as one string, so a single comparison covers both:
  // "null" means the set was stored.
  std::string set_columns(const std::string& id, json::Array columns) {
    auto answer = workflows_.call("set_workflow_columns",
                                  json::write(json::Object{{"id", id}, {"columns", columns}}));
    return answer ? *answer : answer.error();
  }

  CommandCaller workflows_;
};

TEST_F(WorkflowCommands, CreateReadRenameEditDelete) {
  auto created = json::parse(create("Share purchase ", "First pass"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : *created->as_object()) keys.push_back(key);
  // The vectors compare in order, so this pins the sequence of the keys as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "body", "columns", "origin", "createdAt",
                                            "updatedAt"}));
  // The trailing space survives: names are stored as sent, although a name of blanks alone is
  // refused.
  EXPECT_EQ(*created->get("name").as_string(), "Share purchase ");
  EXPECT_EQ(json::write(created->get("columns")), "[]");
  EXPECT_EQ(json::write(created->get("origin")), R"({"kind":"authored"})");
  // The test clock moves on one second at each reading, so equal times mean that one reading
  // served both fields.
  EXPECT_EQ(*created->get("createdAt").as_string(), *created->get("updatedAt").as_string());
  const std::string id = *created->get("id").as_string();
  EXPECT_EQ(workflows_.ok("get_workflow", with_id("id", *Uuid::parse(id))), json::write(*created));

  // Despite its name this workflow is created second, so it has the later time and is listed
  // first.
  const std::string older = id_of(create("Older", "x"));
  auto first_listed = [&] {
    return *(*json::parse(workflows_.ok("list_workflows", "{}"))->as_array())[0]
                .get("id")
                .as_string();
  };
  EXPECT_EQ(first_listed(), older);
  // An unchanged name stores nothing and keeps the order; a changed one moves it up.
  EXPECT_EQ(workflows_.ok("rename_workflow", R"({"id":")" + id + R"(","name":"Share purchase "})"),
            "null");
  EXPECT_EQ(first_listed(), older);
  EXPECT_EQ(workflows_.ok("edit_workflow_body", R"({"id":")" + id + R"(","body":"Second pass"})"),
            "null");
  EXPECT_EQ(first_listed(), id);

  EXPECT_EQ(workflows_.ok("delete_workflow", R"({"id":")" + id + R"("})"), "null");
  // Deleting again succeeds too, whereas an id that never existed is refused.
  EXPECT_EQ(workflows_.ok("delete_workflow", R"({"id":")" + id + R"("})"), "null");
  EXPECT_EQ(workflows_.error("get_workflow", R"({"id":")" + id + R"("})"), "workflow not found");
  EXPECT_EQ(json::parse(workflows_.ok("list_workflows", "{}"))->as_array()->size(), 1u);
}

TEST_F(WorkflowCommands, RefusalsCarryTheirTexts) {
  const std::string id = id_of(create("Playbook", "Body"));
  const std::string deleted = id_of(create("Gone", "Body"));
  workflows_.ok("delete_workflow", R"({"id":")" + deleted + R"("})");
  const std::string unknown = Uuid::new_v4().to_string();
  // `error` is only the expected beginning of the message.
  struct Case {
    std::string command;
    std::string args;
    std::string error;
  };
  // Several cases break two rules at once to pin which is reported: a blank name comes before an
  // empty body, and a deleted workflow before the empty name it was sent. The long texts, 201 and
  // 20001 characters, are one over their limits.
  for (const Case& c : std::vector<Case>{
           {"create_workflow", R"({"name":"  ","body":""})", "a workflow name must not be empty"},
           {"create_workflow", R"({"name":")" + std::string(201, 'n') + R"(","body":"b"})",
            "a workflow name must be at most 200 characters"},
           {"create_workflow", R"({"name":"n","body":" "})", "a workflow body must not be empty"},
           {"rename_workflow", R"({"id":")" + unknown + R"(","name":"x"})",
            "this workflow does not exist"},
           {"rename_workflow", R"({"id":")" + deleted + R"(","name":""})",
            "this workflow has already been deleted"},
           {"edit_workflow_body",
            R"({"id":")" + id + R"(","body":")" + std::string(20001, 'b') + "\"}",
            "a workflow body must be at most 20000 characters"},
           {"delete_workflow", R"({"id":")" + unknown + "\"}", "this workflow does not exist"},
           {"get_workflow", R"({"id":")" + unknown + "\"}", "workflow not found"},
           {"get_workflow", R"({"id":"x"})", "invalid args `id` for command `get_workflow`: "},
       }) {
    std::string error = workflows_.error(c.command, c.args);
    // Only the prefix is compared, because the invalid `id` message goes on after its colon with
    // details that the table leaves out.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.command;
  }
}

TEST_F(WorkflowCommands, ColumnSetsAreCheckedAsAWhole) {
  const std::string id = id_of(create("Playbook", "Body"));
  json::Array fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back(column(std::to_string(i), "?"));
  EXPECT_EQ(set_columns(id, fifty), "null");
  json::Array fifty_one = fifty;
  fifty_one.push_back(column("", "?"));
  // The extra column also has an empty name, so this shows that the count is checked before the
  // columns themselves.
  EXPECT_EQ(set_columns(id, fifty_one), "a workflow may hold at most 50 columns");
  // One good column does not save the set. The second has a blank name and an empty prompt, and
  // the name is what gets reported.
  EXPECT_EQ(set_columns(id, {column("ok", "?"), column(" ", ""), column("", " ")}),
            "a column name must not be empty");
  // The column is invalid as well, so the workflow must be looked up before its columns are
  // checked.
  EXPECT_EQ(set_columns(Uuid::new_v4().to_string(), {column("", "")}),
            "this workflow does not exist");
  // The array form of a column, ids kept as sent, duplicates allowed.
  const std::string same = Uuid::new_v4().to_string();
  EXPECT_EQ(
      set_columns(
          id,
          {json::Array{same, " Law ", "Which law?", "yesNo"},
           json::Object{
               {"id", same}, {"name", "b"}, {"prompt", "c"}, {"format", "date"}, {"extra", 1}}}),
      "null");
  auto stored = json::parse(workflows_.ok("get_workflow", R"({"id":")" + id + R"("})"));
  // Just these two remain of a workflow that held fifty, so a set replaces the earlier one instead
  // of adding to it. The array form comes back as an object, the unknown key "extra" is dropped
  // and the spaces around "Law" stay.
  const json::Value expected = json::Array{
      json::Object{{"id", same}, {"name", " Law "}, {"prompt", "Which law?"}, {"format", "yesNo"}},
      json::Object{{"id", same}, {"name", "b"}, {"prompt", "c"}, {"format", "date"}}};
  EXPECT_EQ(json::write(stored->get("columns")), json::write(expected));
}

TEST_F(WorkflowCommands, TablesAndWorkflowsExchangeColumnsUnderNewIds) {
  Uuid table = create_table("Leases");
  Uuid rent = add_column(table, "Rent", "currency");
  Uuid term = add_column(table, "Term", "date");
  auto saved = json::parse(workflows_.ok(
      "save_table_as_workflow",
      json::write(json::Object{
          {"tableId", table.to_string()}, {"name", "Lease set"}, {"body", "Leases"}})));
  // Refers into `saved`, which must stay alive and unchanged until the last use of `columns`
  // below.
  const json::Array& columns = *saved->get("columns").as_array();
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(*columns[0].get("name").as_string(), "Rent");
  EXPECT_EQ(*columns[0].get("format").as_string(), "currency");
  EXPECT_EQ(*columns[1].get("format").as_string(), "date");
  EXPECT_NE(*columns[0].get("id").as_string(), rent.to_string());
  EXPECT_NE(*columns[1].get("id").as_string(), term.to_string());
  const std::string workflow = *saved->get("id").as_string();
  auto stored = json::parse(workflows_.ok("get_workflow", R"({"id":")" + workflow + R"("})"));
  EXPECT_EQ(json::write(stored->get("columns")), json::write(saved->get("columns")));

  // Name and body are empty too, yet the missing table is what gets reported.
  EXPECT_EQ(
      workflows_.error("save_table_as_workflow",
                       json::write(json::Object{
                           {"tableId", Uuid::new_v4().to_string()}, {"name", ""}, {"body", ""}})),
      "table not found");

  // No such matter was ever created, and the command accepts it all the same. A new id also means
  // no tables beforehand, so the counts below are exact.
  Uuid other_matter = Uuid::new_v4();
  std::string started = workflows_.ok(
      "start_table_from_workflow",
      json::write(json::Object{{"matterId", other_matter.to_string()}, {"workflowId", workflow}}));
  // The answer is a bare JSON string, so the quote at each end is cut off before parsing.
  Uuid new_table = *Uuid::parse(started.substr(1, started.size() - 2));
  auto tables = json::parse(ok("list_tables", with_id("matterId", other_matter)));
  ASSERT_EQ(tables->as_array()->size(), 1u);
  const json::Value& copy = (*tables->as_array())[0];
  EXPECT_EQ(*copy.get("id").as_string(), new_table.to_string());
  EXPECT_EQ(*copy.get("name").as_string(), "Lease set");
  const json::Array& copied = *copy.get("columns").as_array();
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(*copied[0].get("name").as_string(), "Rent");
  EXPECT_EQ(*copied[1].get("format").as_string(), "date");
  // The ids change again on this second copy, so the table, the workflow and the new table share
  // none for the same column.
  EXPECT_NE(*copied[0].get("id").as_string(), *columns[0].get("id").as_string());

  // The result is ignored here; the refusal that follows shows that the empty set was accepted.
  set_columns(workflow, {});
  EXPECT_EQ(workflows_.error("start_table_from_workflow",
                             json::write(json::Object{{"matterId", other_matter.to_string()},
                                                      {"workflowId", workflow}})),
            "this workflow has no columns to start a table from");
  EXPECT_EQ(workflows_.error("start_table_from_workflow",
                             json::write(json::Object{{"matterId", other_matter.to_string()},
                                                      {"workflowId", Uuid::new_v4().to_string()}})),
            "workflow not found");
  // Still the one table from before: neither refused start left one behind.
  EXPECT_EQ(json::parse(ok("list_tables", with_id("matterId", other_matter)))->as_array()->size(),
            1u);
}

}  // namespace
}  // namespace pelr::tabular::testing
