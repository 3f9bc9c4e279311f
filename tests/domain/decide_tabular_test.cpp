// The table decision (refusals, their order, the limits at and past their
// bounds) and the export grid.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/aggregate.h"
#include "domain/decide_test_support.h"
#include "domain/tabular/column_checks.h"
#include "domain/tabular/export_grid.h"
#include "domain/tabular/table_decisions.h"

namespace pelr::domain::tabular {
namespace {

using testing::at;
using testing::CountingIds;
using testing::id;
using testing::repeat;
using Events = std::vector<TableEvent>;

// Tests the table commands, the text rules for columns and the grid built for export. Command rows
// go through run(), which folds the history, decides with a counting id source and compares the
// events or the refusal. Length limits are tried at the bound and one past it, with characters of
// different byte lengths. The grid tests call build_export_grid directly and compare every row of
// text. The message constants serve both the command rows and the test of error messages.
const UtcTime kNow = at("2025-05-01T12:00:00Z");
const std::string kNoTable = "this table does not exist";
const std::string kNoColumn = "this column does not exist on the table";
const std::string kEmptyName = "a column name must not be empty";
const std::string kLongName = "a column name must be at most 200 characters";
const std::string kEmptyPrompt = "a column prompt must not be empty";
const std::string kLongPrompt = "a column prompt must be at most 20000 characters";

// The default name lets histories and grids share one column shape; the number alone sets the id
// that cells and RemoveColumn refer to.
TabularColumn column(int n, std::string name = "Term") {
  return {id(n), name, "What is the term?", ColumnFormat::kDate};
}

const Events kNone{};
// The single column has id(10); rows that need an unknown column use id(11).
const Events kLive{Created{id(1), "Leases"}, ColumnAdded{column(10)}};
const Events kDeleted{Created{id(1), "Leases"}, ColumnAdded{column(10)}, Deleted{kNow}};
// The column existed once, so this separates "removed" from "never added"; both must be refused in
// the same way.
const Events kColumnRemoved{Created{id(1), "Leases"}, ColumnAdded{column(10)},
                            ColumnRemoved{id(10)}};
// Cell events around the column change nothing the decision reads.
const Events kWithCells{Created{id(1), "Leases"}, CellStarted{id(20), id(10)},
                        ColumnAdded{column(10)},
                        CellExtracted{id(20), id(10), "5 years", std::nullopt},
                        CellFailed{id(21), id(11), "timed out"}};

using Case = testing::DecisionCase<TableAggregate, TableCommand>;

// Every accepted AddColumn here gets id(90), the first id the source hands
// out; nothing else draws an id.
void run(const std::vector<Case>& cases) {
  testing::expect_decisions(cases, [](const TableAggregate& state, const TableCommand& command) {
    // A new counter for each row restarts the ids at 90, so a row's expected id does not depend on
    // the rows before it. The source points back at this object, which must outlive the decision.
    CountingIds ids;
    auto decided = decide_table_command(state, command, ids.source());
    // The conditional binds last: 1 is expected when the command was accepted and is an AddColumn,
    // otherwise 0. A refused AddColumn must therefore leave the counter untouched.
    EXPECT_EQ(ids.drawn, decided && std::holds_alternative<AddColumn>(command) ? 1 : 0);
    return decided;
  });
}

// A name must contain something other than blanks and be at most 200 characters long. Blanks
// matter only for the first rule; they are neither trimmed nor left out of the count.
TEST(TableDecision, CreateNameRules) {
  const std::string kEmpty = "a table name must not be empty";
  const std::string kLong = "a table name must be at most 200 characters";
  auto created = [](std::string name) { return Events{Created{id(1), name}}; };
  std::vector<Case> cases;
  // Blank covers more than ASCII: the no-break space, the ideographic space, the line separator
  // and the next-line control also count.
  for (std::string blank : {"", "   ", "\t\n\v\f\r", "\u00a0", "\u3000 \u2028\u205f", "\u0085"}) {
    cases.push_back({"blank", kNone, CreateTable{id(1), blank}, {}, kEmpty});
  }
  // These take one, two, three and four bytes in UTF-8. Accepting 200 of the last, 800 bytes,
  // shows that the limit counts characters and not bytes.
  for (std::string unit : {"a", "\u00e9", "\u4e2d", "\U0001d49c"}) {
    auto at_limit = repeat(unit, 200);
    cases.push_back({"200 of " + unit, kNone, CreateTable{id(1), at_limit}, created(at_limit), ""});
    cases.push_back({"201 of " + unit, kNone, CreateTable{id(1), repeat(unit, 201)}, {}, kLong});
  }
  // 1 + 199 + 1 makes 201 characters, one too many. Trimming first would leave 199 and let the
  // name through.
  cases.push_back({"blanks count towards the length",
                   kNone,
                   CreateTable{id(1), " " + repeat("a", 199) + " "},
                   {},
                   kLong});
  cases.push_back({"kept with its blanks", kNone, CreateTable{id(1), " x "}, created(" x "), ""});
  cases.push_back({"a zero-width space is not blank", kNone, CreateTable{id(1), "\u200b"},
                   created("\u200b"), ""});
  // Unlike the other table commands, creation gives the same answer on a live table as on an empty
  // stream.
  cases.push_back(
      {"the state is not looked at", kLive, CreateTable{id(1), "Leases"}, created("Leases"), ""});
  run(cases);
}

// The order is table, blank name, long name, blank prompt, long prompt. Each of the first four
// rows also breaks a later rule, so its message proves which check ran first.
TEST(TableDecision, AddColumnChecksInOrder) {
  // Has id(90) because run() starts its counter there, and the format that add() puts in each
  // command.
  const TabularColumn added{id(90), "Term", "What is the term?", ColumnFormat::kYesNo};
  auto add = [](std::string name, std::string prompt) {
    return AddColumn{name, prompt, ColumnFormat::kYesNo};
  };
  // Column names need not be unique: "Term" is already on the live table and is accepted again.
  // The four-byte row passes with a prompt of 80000 bytes, while 20001 two-byte characters, 40002
  // bytes, are refused, so prompts are measured in characters too.
  run({
      {"no stream, blank name", kNone, add(" ", " "), {}, kNoTable},
      {"deleted table, blank name", kDeleted, add(" ", " "), {}, kNoTable},
      {"blank name and blank prompt", kLive, add("\t", "\u00a0"), {}, kEmptyName},
      {"long name and blank prompt", kLive, add(repeat("n", 201), ""), {}, kLongName},
      {"blank prompt", kLive, add("Term", " \n"), {}, kEmptyPrompt},
      {"long prompt", kLive, add("Term", repeat("p", 20001)), {}, kLongPrompt},
      {"accepted", kLive, add("Term", "What is the term?"), {ColumnAdded{added}}, ""},
      {"a name already used", kLive, add("Term", "What is the term?"), {ColumnAdded{added}}, ""},
      {"after cell events", kWithCells, add("Term", "What is the term?"), {ColumnAdded{added}}, ""},
      {"name at 200, prompt at 20000 four-byte characters",
       kLive,
       add(repeat("\U0001f600", 200), repeat("\U0001f600", 20000)),
       {ColumnAdded{
           {id(90), repeat("\U0001f600", 200), repeat("\U0001f600", 20000), ColumnFormat::kYesNo}}},
       ""},
      {"prompt of 20001 two-byte characters",
       kLive,
       add("Term", repeat("\u00e9", 20001)),
       {},
       kLongPrompt},
  });
}

// Removing needs a live table and a column that is still on it; a cell that mentions id(11) does
// not make it a column. Deleting a missing table is accepted with no event, where removing from
// one is refused.
TEST(TableDecision, RemoveColumnAndDelete) {
  run({
      {"remove, no stream", kNone, RemoveColumn{id(10)}, {}, kNoTable},
      {"remove, deleted table", kDeleted, RemoveColumn{id(10)}, {}, kNoTable},
      {"remove, unknown column", kLive, RemoveColumn{id(11)}, {}, kNoColumn},
      {"remove, removed earlier", kColumnRemoved, RemoveColumn{id(10)}, {}, kNoColumn},
      {"remove", kLive, RemoveColumn{id(10)}, {ColumnRemoved{id(10)}}, ""},
      {"remove after cell events", kWithCells, RemoveColumn{id(10)}, {ColumnRemoved{id(10)}}, ""},
      {"remove a column known only from a cell", kWithCells, RemoveColumn{id(11)}, {}, kNoColumn},
      {"delete, no stream", kNone, DeleteTable{kNow}, {}, ""},
      {"delete, deleted", kDeleted, DeleteTable{kNow}, {}, ""},
      {"delete", kLive, DeleteTable{kNow}, {Deleted{kNow}}, ""},
  });
}

TEST(TableDecision, TwoColumnsOfOneNameGetTheirOwnIds) {
  auto state = fold<TableAggregate>(kLive);
  for (int i = 0; i < 2; ++i) {
    // No id source is passed, so the decision falls back on its default one, whose ids are version
    // 4 UUIDs as checked below.
    auto decided = decide_table_command(state, AddColumn{"Term", "Again?", ColumnFormat::kText});
    ASSERT_TRUE(decided);
    // Applying the event puts the first new column in the state before the second identical
    // command is decided.
    for (const auto& e : *decided) state.apply(e);
  }
  // One column comes from the history and two from the loop. The count is asserted first because
  // the next lines index up to 2.
  ASSERT_EQ(state.columns.size(), 3u);
  EXPECT_NE(state.columns[1].id, state.columns[2].id);
  EXPECT_EQ(state.columns[1].id.version(), 4);
  EXPECT_TRUE(find_column(state.columns, state.columns[2].id));
  EXPECT_FALSE(find_column(state.columns, id(11)));
}

TEST(TableDecision, MessagesOfEveryVariant) {
  // The two table-name messages are literals because the other test that uses them keeps them
  // local; the rest reuse the shared constants.
  const std::vector<std::pair<TableError, std::string>> expected{
      {TableError::kEmptyName, "a table name must not be empty"},
      {TableError::kNameTooLong, "a table name must be at most 200 characters"},
      {TableError::kEmptyColumnName, kEmptyName},
      {TableError::kColumnNameTooLong, kLongName},
      {TableError::kEmptyColumnPrompt, kEmptyPrompt},
      {TableError::kColumnPromptTooLong, kLongPrompt},
      {TableError::kNotFound, kNoTable},
      {TableError::kColumnNotFound, kNoColumn},
  };
  for (const auto& [error, text] : expected) EXPECT_EQ(table_error_message(error), text);

  auto refused = decide_table_command({}, RemoveColumn{id(10)});
  ASSERT_FALSE(refused);
  // The message alone would not prove which variant was raised, so the code is checked on a real
  // refusal as well.
  EXPECT_TRUE(refused.error().is(TableError::kNotFound));
}

// ---- Export grid ------------------------------------------------------------

TabularCell cell(int row, int col, GenerationState state, std::optional<std::string> value = {}) {
  return {id(row), id(col), state, std::move(value), std::nullopt, std::nullopt};
}

TabularGrid grid(std::vector<TabularColumn> columns, std::vector<Uuid> rows,
                 std::vector<TabularCell> cells) {
  TabularGrid g;
  g.table = {id(1), id(2), "Leases", std::move(columns), kNow, kNow};
  // The order of these ids sets the order of the exported rows; the cells may come in any order.
  g.row_document_ids = std::move(rows);
  g.cells = std::move(cells);
  return g;
}

TEST(ExportGrid, HeaderRowsAndCellTexts) {
  using S = GenerationState;
  // Finished cells show their value, even an empty one. A failed cell, or a finished one without a
  // value such as (31, 12), reads "[extraction failed]". Generating, pending and absent cells read
  // "[not run]", so the "stale" text of (31, 11) is dropped. Where (32, 10) appears twice, the
  // first one wins.
  const auto g = grid({column(10, "Term"), column(11, " Rent "), column(12, "Term"), column(13)},
                      {id(30), id(31), id(32)},
                      {
                          cell(30, 10, S::kDone, "5 years"),
                          cell(30, 11, S::kDone, ""),
                          cell(30, 12, S::kError),
                          cell(31, 10, S::kGenerating),
                          cell(31, 11, S::kPending, "stale"),
                          cell(31, 12, S::kDone),
                          cell(32, 10, S::kDone, "first"),
                          cell(32, 10, S::kDone, "second"),
                          // A removed column and a document that is not a row.
                          cell(30, 99, S::kDone, "gone"),
                          cell(98, 10, S::kDone, "not a row"),
                      });
  // id(31) has no title, so its row starts with the placeholder instead of disappearing.
  const DocumentTitles titles{{id(30), "Lease A.pdf"}, {id(32), "Lease C.docx"}};
  // Header names are copied as they are, so the blanks around "Rent" and the repeated "Term"
  // remain; columns are matched by id, not by name.
  const ExportGrid expected{
      {"Document", "Term", " Rent ", "Term", "Term"},
      {"Lease A.pdf", "5 years", "", "[extraction failed]", "[not run]"},
      {"(document no longer attached)", "[not run]", "[not run]", "[extraction failed]",
       "[not run]"},
      {"Lease C.docx", "first", "[not run]", "[not run]", "[not run]"},
  };
  EXPECT_EQ(build_export_grid(g, titles), expected);
}

// Without rows only the header is left. Without columns each row keeps just its document title,
// and the cell for column 10 has nowhere to go.
TEST(ExportGrid, EmptyTables) {
  EXPECT_EQ(build_export_grid(grid({column(10, "Term")}, {}, {}), {}),
            (ExportGrid{{"Document", "Term"}}));
  EXPECT_EQ(
      build_export_grid(grid({}, {id(30), id(31)}, {cell(30, 10, GenerationState::kDone, "x")}),
                        {{id(31), "B.pdf"}}),
      (ExportGrid{{"Document"}, {"(document no longer attached)"}, {"B.pdf"}}));
}

// Returns the first fault or nothing. The name is judged completely before the prompt, so a
// 201-character name hides the empty prompt beside it, while one of exactly 200 lets the prompt's
// fault show.
TEST(ColumnChecks, SharedRulesInOrder) {
  using F = ColumnFault;
  EXPECT_EQ(check_column_texts(" ", ""), F::kEmptyName);
  EXPECT_EQ(check_column_texts(repeat("x", 201), ""), F::kNameTooLong);
  EXPECT_EQ(check_column_texts(repeat("x", 200), "\u3000"), F::kEmptyPrompt);
  EXPECT_EQ(check_column_texts("x", repeat("y", 20001)), F::kPromptTooLong);
  EXPECT_EQ(check_column_texts(repeat("x", 200), repeat("y", 20000)), std::nullopt);
}

}  // namespace
}  // namespace pelr::domain::tabular
