// The table commands as the page calls them: creating, adding and removing
// columns, listing and reading the grid, with their refusals.

#include <gtest/gtest.h>

#include "tabular_workspace.h"

namespace pelr::tabular::testing {
namespace {

using TableCommands = TabularWorkspace;

TEST_F(TableCommands, CreateAnswersTheNewTableAndListsItFirst) {
  Uuid older = create_table("Leases");
  auto table =
      json::parse(ok("create_table", json::write(json::Object{{"matterId", matter().to_string()},
                                                              {"name", "  Share purchase  "}})));
  ASSERT_TRUE(table);
  // The padding comes back untouched: spaces are ignored when judging a name empty, as the refusal
  // of an all-blank name in the next test shows, but they are kept in the name itself.
  EXPECT_EQ(*table->get("name").as_string(), "  Share purchase  ");
  EXPECT_EQ(json::write(table->get("columns")), "[]");
  EXPECT_EQ(*table->get("createdAt").as_string(), *table->get("updatedAt").as_string());
  // The members in their order.
  std::vector<std::string> keys;
  // Comparing the keys as a list, not looking each one up, makes the order of the members part of
  // what is tested.
  for (const auto& [key, value] : *table->as_object()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "matterId", "name", "columns", "createdAt",
                                            "updatedAt"}));

  auto listed = json::parse(ok("list_tables", with_id("matterId", matter())));
  ASSERT_EQ(listed->as_array()->size(), 2u);
  // The list has to give a table in exactly the form create_table answered.
  EXPECT_EQ(json::write((*listed->as_array())[0]), json::write(*table));
  EXPECT_EQ(*(*listed->as_array())[1].get("id").as_string(), older.to_string());
  // Adding a column moves a table back to the top.
  add_column(older, "Rent");
  listed = json::parse(ok("list_tables", with_id("matterId", matter())));
  EXPECT_EQ(*(*listed->as_array())[0].get("id").as_string(), older.to_string());
  EXPECT_EQ(ok("list_tables", with_id("matterId", Uuid::new_v4())), "[]");
}

TEST_F(TableCommands, RefusalsCarryTheirTexts) {
  Uuid table = create_table("Leases");
  const std::string t = table.to_string();
  const std::string unknown = Uuid::new_v4().to_string();
  struct Case {
    std::string command;
    std::string args;
    std::string error;
  };
  const std::string m = matter().to_string();
  // Some inputs break two rules to pin which check comes first: the unknown table wins over the
  // blank name, and the blank name over the blank prompt. The 201 and 20001 character inputs sit
  // one past their limits, and `YesNo` shows that format names are matched with their case.
  for (const Case& c : std::vector<Case>{
           {"create_table", R"({"matterId":")" + m + R"(","name":"   "})",
            "a table name must not be empty"},
           {"create_table",
            R"({"matterId":")" + m + R"(","name":")" + std::string(201, 'x') + "\"}",
            "a table name must be at most 200 characters"},
           {"add_column",
            R"({"tableId":")" + unknown + R"(","name":" ","prompt":" ","format":"text"})",
            "this table does not exist"},
           {"add_column", R"({"tableId":")" + t + R"(","name":" ","prompt":" ","format":"text"})",
            "a column name must not be empty"},
           {"add_column",
            R"({"tableId":")" + t + R"(","name":"a","prompt":")" + std::string(20001, 'p') +
                R"(","format":"text"})",
            "a column prompt must be at most 20000 characters"},
           {"add_column", R"({"tableId":")" + t + R"(","name":"a","prompt":"b","format":"YesNo"})",
            "invalid args `format` for command `add_column`: unknown variant `YesNo`, expected one "
            "of `text`, `yesNo`, `date`, `currency`"},
           {"remove_column", R"({"tableId":")" + t + R"(","columnId":")" + unknown + "\"}",
            "this column does not exist on the table"},
           {"get_grid", R"({"tableId":")" + unknown + "\"}", "table not found"},
           {"get_grid", R"({"tableId":"nope"})", "invalid args `tableId` for command `get_grid`: "},
       }) {
    // The local string hides the fixture's error method from its own initialiser on, so the call
    // needs this->.
    std::string error = this->error(c.command, c.args);
    // Only the expected text's length is compared, so the last case can leave out the detail that
    // follows the colon. A reply shorter than expected still fails.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.command << " " << c.args.substr(0, 80);
  }
}

TEST_F(TableCommands, ColumnsKeepTheirOrderAndTheGridStartsEmpty) {
  Uuid table = create_table("Leases");
  Uuid rent = add_column(table, "Rent", "currency");
  // A prompt of exactly 20000 characters, the limit itself, is accepted. The format is sent as an
  // object with a null member and comes back as the plain string "yesNo".
  auto yes_no = json::parse(
      ok("add_column", json::write(json::Object{{"tableId", table.to_string()},
                                                {"name", "Break"},
                                                {"prompt", std::string(20000, 'p')},
                                                {"format", json::Object{{"yesNo", nullptr}}}})));
  EXPECT_EQ(*yes_no->get("format").as_string(), "yesNo");
  // Added after Break, which puts the removed column in the middle: dropping it must leave Rent
  // and Term in their order.
  Uuid term = add_column(table, "Term", "date");
  ok("remove_column",
     json::write(json::Object{{"tableId", table.to_string()}, {"columnId", yes_no->get("id")}}));
  EXPECT_EQ(error("remove_column", json::write(json::Object{{"tableId", table.to_string()},
                                                            {"columnId", yes_no->get("id")}})),
            "this column does not exist on the table");

  auto grid = json::parse(ok("get_grid", with_id("tableId", table)));
  const json::Array& columns = *grid->get("table").get("columns").as_array();
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(*columns[0].get("id").as_string(), rent.to_string());
  EXPECT_EQ(*columns[0].get("format").as_string(), "currency");
  EXPECT_EQ(*columns[1].get("id").as_string(), term.to_string());
  // No document is attached and nothing has run, so the grid has neither rows nor cells, though it
  // has columns.
  EXPECT_EQ(json::write(grid->get("rowDocumentIds")), "[]");
  EXPECT_EQ(json::write(grid->get("cells")), "[]");
}

}  // namespace
}  // namespace pelr::tabular::testing
