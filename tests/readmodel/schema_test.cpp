// The read tables: created on a new file, upgraded group by group by probing
// for their newest columns, emptied by a reset that is all or nothing.

#include "readmodel/schema.h"

#include <gtest/gtest.h>

#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

// Each test starts from a file whose read tables the base fixture has already made, then breaks,
// seeds or empties them with plain SQL and sends one group through prepare_read_table_group or
// delete_read_table_rows. The result is read from two sides: columns() asks SQLite for the layout,
// while row_count() and rows() tell which rows outlived the call. Nearly every seed writes by
// position and so needs the current layout, which means an old table must be prepared again before
// the next seeding.
class Schema : public ReadModelTest {
 protected:
  // The column names of `table` in their order, or "" when it does not exist.
  std::string columns(std::string_view table) {
    std::string out;
    for (const std::string& name :
         rows("SELECT name FROM pragma_table_info('" + std::string(table) + "')")) {
      out += (out.empty() ? "" : ",") + name;
    }
    return out;
  }

  Result<void> prepare(TableGroup group) { return prepare_read_table_group(raw(), group); }
  Result<void> empty(TableGroup group) { return delete_read_table_rows(raw(), group); }

  // Puts exactly one row into each of the eleven grouped tables and leaves flagged_citation_counts
  // out, so the full count is 11. OR REPLACE lets a test seed again over rows that are still there
  // without a key conflict and without raising the count.
  void seed_all_groups() {
    exec(
        "INSERT OR REPLACE INTO matters VALUES ('m', 'MAT', 't', 'c', '\"IN\"', '[]', "
        "'\"active\"', 'o', "
        "'l', NULL)");
    exec(
        "INSERT OR REPLACE INTO chat_messages VALUES ('c', 'm', 'r', 'x', 's', NULL, NULL, NULL, "
        "'[]', "
        "'t', 0)");
    exec("INSERT OR REPLACE INTO documents VALUES ('d', 'm', 't', 'k', 'p', 1, 'a', NULL, NULL)");
    // The only seed that names its columns: columns_json and origin_json are left to their
    // declared defaults. The others give a value for every column, so a column added to one of
    // those tables makes its seed fail until a value is added here.
    exec(
        "INSERT OR REPLACE INTO workflows (id, name, body, created_at, updated_at) VALUES ('w', "
        "'n', 'b', "
        "'c', 'u')");
    exec("INSERT OR REPLACE INTO tabular_tables VALUES ('t', 'm', 'n', 'c', 'u', 0)");
    exec("INSERT OR REPLACE INTO tabular_columns VALUES ('t', 'c', 'n', 'p', 'f', 0)");
    exec("INSERT OR REPLACE INTO tabular_cells VALUES ('t', 'd', 'c', 's', NULL, NULL, NULL)");
    exec("INSERT OR REPLACE INTO tabular_rows VALUES ('t', 'd', 'f')");
    exec("INSERT OR REPLACE INTO drafts VALUES ('r', 'm', 't', NULL, 'c', 'u')");
    exec("INSERT OR REPLACE INTO draft_sections VALUES ('r', 's', 't', 'b', 0)");
    exec("INSERT OR REPLACE INTO draft_section_content VALUES ('r', 's', 'st', NULL, NULL)");
  }

  // Adds up the rows of every table that dump() returns, so one number shows both that a group was
  // emptied and that the others were not.
  std::size_t row_count() {
    std::size_t n = 0;
    for (const auto& [table, all] : dump()) n += all.size();
    return n;
  }
};

TEST_F(Schema, ANewFileGetsTwelveTablesWithTheirExactDeclarations) {
  // The eleven grouped tables plus flagged_citation_counts, which belongs to no group. The query
  // filters nothing out, so a new table of any kind must be added to this list.
  EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"chat_messages", "documents", "draft_section_content",
                                      "draft_sections", "drafts", "flagged_citation_counts",
                                      "matters", "tabular_cells", "tabular_columns", "tabular_rows",
                                      "tabular_tables", "workflows"}));
  // SQLite makes its own sqlite_autoindex_ entries for the text and compound primary keys; they
  // are left out so that the list holds just the six declared indexes. Triggers and views are
  // asked for too, which proves there are none.
  EXPECT_EQ(rows("SELECT name, tbl_name FROM sqlite_master WHERE type IN ('index', 'trigger', "
                 "'view') AND name NOT LIKE 'sqlite_autoindex_%' ORDER BY name"),
            (std::vector<std::string>{
                "chat_messages_by_matter|chat_messages", "documents_by_matter|documents",
                "documents_by_source|documents", "drafts_by_matter|drafts",
                "matters_by_number|matters", "tabular_tables_by_matter|tabular_tables"}));
  // name|type|notnull|default|pk, per column, in order.
  auto info = [&](std::string_view table) {
    // "notnull" is quoted because NOTNULL is a keyword in SQLite. The last field is the column's
    // 1-based place in the primary key, or 0 when it is not part of it.
    return rows("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" +
                std::string(table) + "')");
  };
  // Defaults come back as SQL text, so a string default keeps its single quotes. The id shows 0
  // for NOT NULL because SQLite does not imply it for a TEXT primary key.
  EXPECT_EQ(info("workflows"),
            (std::vector<std::string>{"id|TEXT|0|NULL|1", "name|TEXT|1|NULL|0",
                                      "body|TEXT|1|NULL|0", "columns_json|TEXT|1|'[]'|0",
                                      "origin_json|TEXT|1|'{\"kind\":\"authored\"}'|0",
                                      "created_at|TEXT|1|NULL|0", "updated_at|TEXT|1|NULL|0"}));
  // The key numbers 1, 2, 3 fix the order of the compound key: table, then document, then column.
  // One cell can therefore exist only once per table, document and column.
  EXPECT_EQ(info("tabular_cells"),
            (std::vector<std::string>{"table_id|TEXT|1|NULL|1", "row_document_id|TEXT|1|NULL|2",
                                      "column_id|TEXT|1|NULL|3", "state|TEXT|1|NULL|0",
                                      "value|TEXT|0|NULL|0", "citation_json|TEXT|0|NULL|0",
                                      "error|TEXT|0|NULL|0"}));
  EXPECT_EQ(columns("matters"),
            "id,matter_number,title,client,governing_law,jurisdictions,status,opened_on,"
            "last_activity,trusted_root");
  EXPECT_EQ(columns("chat_messages"),
            "id,matter_id,role,content,status,provider,model,error,citations,created_at,seq");
  EXPECT_EQ(columns("documents"),
            "id,matter_id,title,kind,source_path,size_bytes,attached_at,extraction_event,"
            "extraction_json");
  EXPECT_EQ(info("tabular_tables"),
            (std::vector<std::string>{"id|TEXT|0|NULL|1", "matter_id|TEXT|1|NULL|0",
                                      "name|TEXT|1|NULL|0", "created_at|TEXT|1|NULL|0",
                                      "updated_at|TEXT|1|NULL|0", "applied_events|INTEGER|1|0|0"}));
  EXPECT_EQ(info("flagged_citation_counts"),
            (std::vector<std::string>{"matter_id|TEXT|1|NULL|1", "inputs|TEXT|1|NULL|0",
                                      "flagged|INTEGER|1|NULL|0"}));
  EXPECT_EQ(columns("tabular_columns"), "table_id,column_id,name,prompt,format,position");
  EXPECT_EQ(columns("tabular_rows"), "table_id,row_document_id,first_seen");
  EXPECT_EQ(columns("drafts"), "id,matter_id,title,brief,created_at,updated_at");
  EXPECT_EQ(columns("draft_sections"), "draft_id,section_id,title,brief,position");
  EXPECT_EQ(columns("draft_section_content"), "draft_id,section_id,state,text,error");
}

TEST_F(Schema, ACurrentLayoutIsKeptWithItsRows) {
  seed_all_groups();
  // Preparing a group whose layout is current must find every probed column and drop nothing, so
  // it can be run again on a file in use.
  for (TableGroup group : kTableGroups) ASSERT_TRUE(prepare(group));
  EXPECT_EQ(row_count(), 11u);
}

// An older layout lacks one of the probed columns: its whole group is dropped
// and made anew, empty, and the other groups keep their rows.
TEST_F(Schema, AnOldLayoutDropsAndRecreatesItsWholeGroup) {
  struct Case {
    std::string name;
    TableGroup group;
    std::string old_table;   // dropped, then created in the old layout
    std::string old_create;  // without one of the newest columns
  };
  // Each old layout fails at least one probe. Some are old in one place only: the second documents
  // case has extraction_json but lacks extraction_event, so a probe of the former alone would pass
  // it. In the two indexed-column cases, making the index on such a table would fail in SQLite,
  // and the group must be remade instead of that failure being returned.
  const std::vector<Case> cases = {
      {"matters without trusted_root", TableGroup::kMatters, "matters",
       "CREATE TABLE matters (id TEXT PRIMARY KEY, matter_number TEXT, title TEXT, client TEXT, "
       "governing_law TEXT, jurisdictions TEXT, status TEXT, opened_on TEXT, last_activity "
       "TEXT)"},
      {"chat without seq", TableGroup::kChat, "chat_messages",
       "CREATE TABLE chat_messages (id TEXT PRIMARY KEY, matter_id TEXT)"},
      {"documents without extraction_json", TableGroup::kDocuments, "documents",
       "CREATE TABLE documents (id TEXT PRIMARY KEY, matter_id TEXT)"},
      {"documents without extraction_event", TableGroup::kDocuments, "documents",
       "CREATE TABLE documents (id TEXT PRIMARY KEY, matter_id TEXT, title TEXT, kind TEXT, "
       "source_path TEXT, size_bytes INTEGER, attached_at TEXT, extraction_json TEXT)"},
      {"tabular_tables without applied_events", TableGroup::kTabular, "tabular_tables",
       "CREATE TABLE tabular_tables (id TEXT PRIMARY KEY, matter_id TEXT, name TEXT, "
       "created_at TEXT, updated_at TEXT)"},
      {"workflows without origin_json", TableGroup::kWorkflows, "workflows",
       "CREATE TABLE workflows (id TEXT PRIMARY KEY, name TEXT, body TEXT, columns_json TEXT, "
       "created_at TEXT, updated_at TEXT)"},
      {"tabular_rows without first_seen (the last probe)", TableGroup::kTabular, "tabular_rows",
       "CREATE TABLE tabular_rows (table_id TEXT, row_document_id TEXT)"},
      {"tabular_cells without citation_json", TableGroup::kTabular, "tabular_cells",
       "CREATE TABLE tabular_cells (table_id TEXT, row_document_id TEXT, column_id TEXT, state "
       "TEXT, value TEXT, error TEXT)"},
      {"drafts without brief", TableGroup::kDrafts, "drafts",
       "CREATE TABLE drafts (id TEXT PRIMARY KEY, matter_id TEXT, title TEXT, created_at TEXT, "
       "updated_at TEXT)"},
      {"matters without matter_number (an indexed column)", TableGroup::kMatters, "matters",
       "CREATE TABLE matters (id TEXT PRIMARY KEY, title TEXT, trusted_root TEXT)"},
      {"documents without source_path (an indexed column)", TableGroup::kDocuments, "documents",
       "CREATE TABLE documents (id TEXT PRIMARY KEY, matter_id TEXT, attached_at TEXT, "
       "extraction_json TEXT)"},
      {"draft_section_content without error", TableGroup::kDrafts, "draft_section_content",
       "CREATE TABLE draft_section_content (draft_id TEXT, section_id TEXT, state TEXT, text "
       "TEXT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left, so that every case starts from the same eleven seeded
    // rows.
    for (TableGroup group : kTableGroups) ASSERT_TRUE(empty(group));
    seed_all_groups();
    // Read before the drop, so the expected layout is the one the schema made and need not be
    // written out again here.
    const std::string current = columns(c.old_table);
    exec("DROP TABLE " + c.old_table);
    exec(c.old_create);
    // A row of NULLs in the old table. Without it the table would be empty anyway, and the check
    // below could not tell a remade table from one altered in place.
    exec("INSERT INTO " + c.old_table + " DEFAULT VALUES");

    ASSERT_TRUE(prepare(c.group));

    for (std::string_view table : table_names(c.group)) {
      EXPECT_TRUE(rows("SELECT * FROM " + std::string(table)).empty()) << table;
    }
    EXPECT_EQ(columns(c.old_table), current);
    // The other groups keep their rows: a tabular case leaves 11 - 4 = 7, although only one of its
    // four tables was old.
    EXPECT_EQ(row_count(), 11u - table_names(c.group).size());
    // Dropping a table drops its indexes as well, so the count returns to six only if the remaking
    // also creates the group's indexes.
    EXPECT_EQ(rows("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
                   "'sqlite_autoindex_%'"),
              std::vector<std::string>{"6"});
  }
}

// The memo of the flagged counts holds for the inputs it names whatever the
// read tables become, so no group's reset or remaking touches it; only a
// layout of its own that is out of date is made anew.
TEST_F(Schema, TheFlaggedCountMemoOutlivesEveryGroupAndIsRemadeOnlyWhenStale) {
  exec("INSERT INTO flagged_citation_counts VALUES ('m', 'i', 3)");
  for (TableGroup group : kTableGroups) {
    ASSERT_TRUE(empty(group));
    // With its first table gone, the group has something to create, so the memo is tested against
    // real work and not just against probes that pass.
    exec("DROP TABLE " + std::string(table_names(group).front()));
    ASSERT_TRUE(prepare(group));
  }
  ASSERT_TRUE(prepare_read_tables(*pool_));
  EXPECT_EQ(rows("SELECT * FROM flagged_citation_counts"), std::vector<std::string>{"m|i|3"});

  // This layout has no inputs column, so its count cannot be tied to the inputs it was made from.
  // The row is dropped with the table and not carried over.
  exec("DROP TABLE flagged_citation_counts");
  exec("CREATE TABLE flagged_citation_counts (matter_id TEXT, count INTEGER)");
  exec("INSERT INTO flagged_citation_counts VALUES ('m', 3)");
  ASSERT_TRUE(prepare_read_tables(*pool_));
  EXPECT_EQ(columns("flagged_citation_counts"), "matter_id,inputs,flagged");
  EXPECT_TRUE(rows("SELECT * FROM flagged_citation_counts").empty());
}

TEST_F(Schema, OnlyTheProbedColumnsAreTried) {
  // Every probed column, but an extra one and a missing NOT NULL elsewhere.
  exec("DROP TABLE matters");
  // The layout differs from the declared one in several ways, yet it is kept with its row, because
  // prepare does not compare whole declarations. A column added to the schema later therefore
  // needs a probe of its own, or existing files keep the table without it.
  exec(
      "CREATE TABLE matters (id TEXT, matter_number TEXT, title TEXT, trusted_root TEXT, extra "
      "TEXT)");
  exec("INSERT OR REPLACE INTO matters VALUES ('m', NULL, NULL, NULL, 'x')");
  ASSERT_TRUE(prepare(TableGroup::kMatters));
  EXPECT_EQ(columns("matters"), "id,matter_number,title,trusted_root,extra");
  EXPECT_EQ(rows("SELECT * FROM matters"), std::vector<std::string>{"m|NULL|NULL|NULL|x"});
}

TEST_F(Schema, MissingTablesOfAGroupAreCreatedWithoutTouchingTheOthers) {
  seed_all_groups();
  exec("DROP TABLE draft_sections");
  // The absent table is created before the probes run, so they all pass and the group is not
  // dropped; the surviving drafts row shows it.
  ASSERT_TRUE(prepare(TableGroup::kDrafts));
  EXPECT_EQ(columns("draft_sections"), "draft_id,section_id,title,brief,position");
  EXPECT_EQ(rows("SELECT id FROM drafts"), std::vector<std::string>{"r"});
}

TEST_F(Schema, ACreateOrDropThatFailsIsTheError) {
  // An index that takes a table's name makes its create fail.
  exec("DROP TABLE matters");
  exec("CREATE TABLE other (x TEXT)");
  // Tables and indexes share one set of names in SQLite, so the create fails even though no table
  // is called matters any more.
  exec("CREATE INDEX matters ON other (x)");
  EXPECT_EQ(error_of(prepare(TableGroup::kMatters)), "there is already an index named matters");

  // A view in a table's place passes the create, fails the probe, then fails
  // its drop after the tables before it were dropped.
  exec("DROP TABLE tabular_columns");
  exec("CREATE VIEW tabular_columns AS SELECT 1 AS x");
  EXPECT_EQ(error_of(prepare(TableGroup::kTabular)),
            "use DROP VIEW to delete view tabular_columns");
  // The drops run in order and are not undone: tabular_tables, before the view, is gone, while
  // tabular_cells, after it, was not reached.
  EXPECT_EQ(columns("tabular_tables"), "");
  EXPECT_NE(columns("tabular_cells"), "");

  // prepare_read_tables stops at the first group that fails.
  exec("DROP VIEW tabular_columns");
  exec("DROP TABLE drafts");
  // The index still blocks matters, so the groups after it are not prepared. With the view gone
  // nothing else would stop them, and both tables checked below would exist if the loop had gone
  // on.
  EXPECT_EQ(error_of(prepare_read_tables(*pool_)), "there is already an index named matters");
  EXPECT_EQ(columns("tabular_tables"), "");
  EXPECT_EQ(columns("drafts"), "");
}

TEST_F(Schema, EmptyingAGroupDeletesTheRowsOfAllItsTables) {
  seed_all_groups();
  ASSERT_TRUE(empty(TableGroup::kTabular));
  for (std::string_view table : table_names(TableGroup::kTabular)) {
    EXPECT_TRUE(rows("SELECT * FROM " + std::string(table)).empty()) << table;
  }
  EXPECT_EQ(row_count(), 7u);
  // Emptying a group that is already empty succeeds and changes nothing.
  ASSERT_TRUE(empty(TableGroup::kTabular));
  EXPECT_EQ(row_count(), 7u);

  // In the delete order: cells and rows go before a failure on the columns.
  seed_all_groups();
  exec(
      "CREATE TRIGGER keep_columns BEFORE DELETE ON tabular_columns "
      "BEGIN SELECT RAISE(ABORT, 'columns are kept'); END");
  EXPECT_EQ(error_of(empty(TableGroup::kTabular)), "columns are kept");
  EXPECT_TRUE(rows("SELECT * FROM tabular_cells").empty());
  EXPECT_TRUE(rows("SELECT * FROM tabular_rows").empty());
  // The tables' own row comes last in the order and is not reached. The cells and grid rows stay
  // deleted, so the function does not by itself undo a failure; all or nothing needs a transaction
  // around the call.
  EXPECT_EQ(rows("SELECT * FROM tabular_tables").size(), 1u);
}

}  // namespace
}  // namespace pelr::readmodel::testing
