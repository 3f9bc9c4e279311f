// What each table and draft event writes into the four tabular and three
// draft tables: positions, grid rows, cell and section outcomes, and the
// events that change several tables at once.

#include <gtest/gtest.h>

#include <algorithm>

#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

namespace tabular = d::tabular;
namespace drafting = d::drafting;
using tabular::ColumnFormat;
using tabular::TabularColumn;

// Each test sends table events through table(), which stores the event in the stream and then
// applies it, and reads the resulting rows as text with fields joined by "|". An event whose rows
// fail to be written stays in the stream all the same. next_recorded() tells the time the next
// event will carry, so it has to be read before that event is sent.
class TableRows : public ReadModelTest {
 protected:
  const Uuid kTable = id(1);

  // Columns differ only in id and, where given, name; prompt and format are fixed, so a test can
  // add the same id again with one visible change.
  Result<void> add_column(int n, std::string name = "Term") {
    return table(kTable, tabular::ColumnAdded{TabularColumn{id(n), std::move(name), "How long?",
                                                            ColumnFormat::kText}});
  }
  std::vector<std::string> positions() {
    return rows("SELECT column_id, position FROM tabular_columns ORDER BY position");
  }
  std::string column_at(int n, int position) { return id_text(n) + "|" + std::to_string(position); }
  // Has no WHERE clause, so it suits tests that hold a single table.
  std::string updated_at() { return value("SELECT updated_at FROM tabular_tables"); }
};

TEST_F(TableRows, ColumnsKeepTheirPlacesAndNewOnesGoAfterTheLast) {
  const std::string created = next_recorded();
  ASSERT_APPLIED(table(kTable, tabular::Created{id(2), "Leases"}));
  // Creation sets both times to its own and starts applied_events at 1, counting itself.
  EXPECT_EQ(value("SELECT * FROM tabular_tables"),
            id_text(1) + "|" + id_text(2) + "|Leases|" + created + "|" + created + "|1");

  ASSERT_APPLIED(add_column(10));
  ASSERT_APPLIED(add_column(11));
  const std::string added = next_recorded();
  ASSERT_APPLIED(add_column(12));
  EXPECT_EQ(positions(),
            (std::vector<std::string>{column_at(10, 0), column_at(11, 1), column_at(12, 2)}));
  EXPECT_EQ(updated_at(), added);
  // The format is stored as JSON text, so its quotes are part of the value; name and prompt are
  // stored plain.
  EXPECT_EQ(value("SELECT name || prompt || format FROM tabular_columns WHERE position = 0"),
            "TermHow long?\"text\"");

  const std::string removed = next_recorded();
  ASSERT_APPLIED(table(kTable, tabular::ColumnRemoved{id(11)}));
  EXPECT_EQ(updated_at(), removed);
  ASSERT_APPLIED(add_column(13));
  // A new place is the highest one in use plus 1, not the number of columns. With 10 at 0 and 12
  // at 2, the count would give 2 and collide with column 12; the highest gives 3. The gap at 1
  // stays open.
  EXPECT_EQ(positions(),
            (std::vector<std::string>{column_at(10, 0), column_at(12, 2), column_at(13, 3)}));
  ASSERT_APPLIED(table(kTable, tabular::ColumnRemoved{id(12)}));
  ASSERT_APPLIED(table(kTable, tabular::ColumnRemoved{id(13)}));
  ASSERT_APPLIED(add_column(14));
  // Once 12 and 13 are gone the highest place left is 0, so the next is 1: places freed at the end
  // are used again.
  EXPECT_EQ(positions(), (std::vector<std::string>{column_at(10, 0), column_at(14, 1)}));

  // Added again under its id: the first place, the new name.
  ASSERT_APPLIED(add_column(10, "Renamed"));
  EXPECT_EQ(
      rows("SELECT name, position FROM tabular_columns WHERE column_id = '" + id_text(10) + "'"),
      std::vector<std::string>{"Renamed|0"});
}

TEST_F(TableRows, CellsHoldTheirLastOutcomeAndGridRowsTheirFirstSighting) {
  ASSERT_APPLIED(table(kTable, tabular::Created{id(2), "Leases"}));
  ASSERT_APPLIED(add_column(10));
  const std::string updated = updated_at();
  const std::string first_seen = next_recorded();
  // The first event of a cell makes two rows, the cell itself and the grid row of its document.
  ASSERT_APPLIED(table(kTable, tabular::CellStarted{id(50), id(10)}));
  EXPECT_EQ(value("SELECT * FROM tabular_cells"),
            id_text(1) + "|" + id_text(50) + "|" + id_text(10) + "|\"generating\"|NULL|NULL|NULL");

  d::citations::CitationRef citation{
      .number = 1, .label = "[1]", .document_id = id(50), .span = "the term is five years"};
  ASSERT_APPLIED(table(kTable, tabular::CellExtracted{id(50), id(10), "5 years", citation}));
  EXPECT_EQ(value("SELECT state, value, citation_json, error FROM tabular_cells"),
            "\"done\"|5 years|{\"number\":1,\"label\":\"[1]\",\"documentId\":\"" + id_text(50) +
                "\",\"span\":\"the term is five years\"}|NULL");
  // An empty answer is still an answer: the value is stored as an empty string, not NULL. The
  // citation of the earlier extraction must go, since each outcome replaces all of the cell's
  // fields.
  ASSERT_APPLIED(table(kTable, tabular::CellExtracted{id(50), id(10), "", std::nullopt}));
  EXPECT_EQ(value("SELECT state, value, citation_json, error FROM tabular_cells"),
            "\"done\"||NULL|NULL");
  // A failure clears the value, so an old answer is not shown beside a new error.
  ASSERT_APPLIED(table(kTable, tabular::CellFailed{id(50), id(10), "model refused"}));
  EXPECT_EQ(value("SELECT state, value, citation_json, error FROM tabular_cells"),
            "\"error\"|NULL|NULL|model refused");

  // The document's grid row keeps the time of its first cell event; cell
  // events leave the table's updated_at alone.
  EXPECT_EQ(rows("SELECT * FROM tabular_rows"),
            std::vector<std::string>{id_text(1) + "|" + id_text(50) + "|" + first_seen});
  EXPECT_EQ(updated_at(), updated);

  // Removing a column takes its cells in every row and keeps the grid rows.
  ASSERT_APPLIED(add_column(11));
  // Document 50 has a cell in column 10 only, document 51 in both columns. Removing column 10
  // leaves just the cell of 51 in column 11, yet both grid rows remain, that of 50 now without a
  // cell.
  ASSERT_APPLIED(table(kTable, tabular::CellStarted{id(51), id(10)}));
  ASSERT_APPLIED(table(kTable, tabular::CellStarted{id(51), id(11)}));
  ASSERT_APPLIED(table(kTable, tabular::ColumnRemoved{id(10)}));
  EXPECT_EQ(rows("SELECT row_document_id, column_id FROM tabular_cells"),
            std::vector<std::string>{id_text(51) + "|" + id_text(11)});
  EXPECT_EQ(rows("SELECT row_document_id FROM tabular_rows ORDER BY first_seen").size(), 2u);
}

// Each event counts itself once its rows are written, and only then: a count
// equal to the stream's length says every event's rows are there.
TEST_F(TableRows, AnEventCountsItselfOnlyOnceItsRowsAreWritten) {
  const auto applied = [&] { return value("SELECT applied_events FROM tabular_tables"); };
  ASSERT_APPLIED(table(kTable, tabular::Created{id(2), "Leases"}));
  ASSERT_APPLIED(add_column(10));
  ASSERT_APPLIED(table(kTable, tabular::CellStarted{id(50), id(10)}));
  EXPECT_EQ(applied(), "3");

  // Renaming the table away makes the cell write fail while tabular_tables stays writable, so an
  // event counted before its rows would show up as 4 here.
  exec("ALTER TABLE tabular_cells RENAME TO cells_away");
  EXPECT_FALSE(table(kTable, tabular::CellExtracted{id(50), id(10), "5 years", std::nullopt}));
  exec("ALTER TABLE cells_away RENAME TO tabular_cells");
  EXPECT_EQ(applied(), "3");
  // The stream now holds five events: created, column, start, the extraction that failed to apply,
  // and this one. The count only adds one for each event applied, so it cannot catch up, and the
  // difference tells that rows are lacking.
  ASSERT_APPLIED(table(kTable, tabular::CellFailed{id(50), id(10), "no answer"}));
  EXPECT_EQ(applied(), "4") << "one short of the stream's five events, for good";

  // A new creation over the row starts the count again.
  ASSERT_APPLIED(table(kTable, tabular::Created{id(2), "Leases again"}));
  EXPECT_EQ(applied(), "1");
}

TEST_F(TableRows, CellsOfATableWithoutARowAreStillWritten) {
  // No tabular_tables row exists for this id, so there is no count to raise, and that must not
  // turn the event into an error.
  ASSERT_APPLIED(table(id(9), tabular::CellStarted{id(50), id(10)}));
  EXPECT_EQ(rows("SELECT table_id FROM tabular_cells"), std::vector<std::string>{id_text(9)});
  EXPECT_EQ(rows("SELECT table_id FROM tabular_rows"), std::vector<std::string>{id_text(9)});
}

TEST_F(TableRows, DeletionRemovesEveryRowOfTheTableOrNone) {
  // Both tables use the same column and document ids, so only table_id keeps their rows apart. A
  // delete that matched on anything less would take rows of the other table.
  for (int t : {1, 2}) {
    ASSERT_APPLIED(table(id(t), tabular::Created{id(3), "T"}));
    ASSERT_APPLIED(table(id(t), tabular::ColumnAdded{TabularColumn{id(10), "n", "p", {}}}));
    ASSERT_APPLIED(table(id(t), tabular::CellStarted{id(50), id(10)}));
  }
  // Counts over all four tables; after the setup each table has one row in each, so 4 means
  // untouched and 0 means fully deleted.
  auto table_rows = [&](int t) {
    std::size_t n = 0;
    for (std::string_view sql : {"SELECT 1 FROM tabular_tables WHERE id = '",
                                 "SELECT 1 FROM tabular_columns WHERE table_id = '",
                                 "SELECT 1 FROM tabular_cells WHERE table_id = '",
                                 "SELECT 1 FROM tabular_rows WHERE table_id = '"}) {
      n += rows(std::string(sql) + id_text(t) + "'").size();
    }
    return n;
  };

  // A delete that fails half-way (the grid rows, third) undoes the first two.
  exec(
      "CREATE TRIGGER keep_rows BEFORE DELETE ON tabular_rows "
      "BEGIN SELECT RAISE(ABORT, 'rows are kept'); END");
  EXPECT_EQ(error_of(table(id(1), tabular::Deleted{})), "rows are kept");
  // Unlike the plain emptying of a group, the deletion event undoes its earlier statements itself,
  // so no half-deleted table is left to read.
  EXPECT_EQ(table_rows(1), 4u);
  exec("DROP TRIGGER keep_rows");

  ASSERT_APPLIED(table(id(1), tabular::Deleted{}));
  EXPECT_EQ(table_rows(1), 0u);
  EXPECT_EQ(table_rows(2), 4u);
}

// The rebuild writes a table's whole stream at once, each cell once: the rows
// must be those the events leave one at a time, whatever comes between a
// cell's events.
TEST_F(TableRows, AWholeStreamAtOnceLeavesTheRowsOfOneEventAtATime) {
  using Events = std::vector<tabular::TableEvent>;
  const tabular::TableEvent created = tabular::Created{id(2), "Leases"};
  const auto column = [](int n) {
    return tabular::ColumnAdded{TabularColumn{id(n), "Term", "How long?", ColumnFormat::kText}};
  };
  const d::citations::CitationRef citation{
      .number = 1, .label = "[1]", .document_id = id(50), .span = "five years"};
  const auto started = [](int document, int col) {
    return tabular::CellStarted{id(document), id(col)};
  };
  const auto extracted = [&](int document, int col) {
    return tabular::CellExtracted{id(document), id(col), "5 years", citation};
  };
  const auto failed = [](int document, int col) {
    return tabular::CellFailed{id(document), id(col), "no answer"};
  };
  struct Case {
    std::string name;
    Events events;
  };
  // Writing each cell once means choosing among its events, and these cases are where a wrong
  // choice shows. In the deleted-table case the start of document 51 has nothing after the
  // deletion, so it must leave no row, and the first sighting of 50 cannot be the start before it.
  // In the removed-column case the extraction comes after the removal, so its cell is written
  // again without a column.
  const std::vector<Case> cases{
      {"started then extracted, two documents and columns",
       {created, column(10), column(11), started(50, 10), started(50, 11), started(51, 10),
        extracted(50, 10), failed(50, 11), extracted(51, 10)}},
      {"a cell run again",
       {created, column(10), started(50, 10), failed(50, 10), started(50, 10), extracted(50, 10)}},
      {"the last outcome is a new start",
       {created, column(10), extracted(50, 10), started(50, 10)}},
      {"the column removed between a cell's events",
       {created, column(10), column(11), started(50, 10), tabular::ColumnRemoved{id(10)},
        extracted(50, 10), started(51, 11)}},
      {"the table deleted between a cell's events",
       {created, column(10), started(50, 10), started(51, 10), tabular::Deleted{},
        extracted(50, 10), created, started(52, 10), failed(52, 10)}},
      {"cells without a start or a column", {extracted(50, 10), failed(51, 12), extracted(50, 10)}},
  };
  // Joins three tables of different shapes into one list, so names and times are concatenated and
  // short rows padded with NULL to six fields. Cells have a query of their own because their order
  // can be fixed by key.
  const std::string tabular_rows =
      "SELECT 'table', id, matter_id, name, created_at || updated_at, applied_events "
      "FROM tabular_tables UNION ALL "
      "SELECT 'column', table_id, column_id, name || prompt || format, position, NULL "
      "FROM tabular_columns UNION ALL "
      "SELECT 'row', table_id, row_document_id, first_seen, NULL, NULL FROM tabular_rows";
  const std::string cell_rows = "SELECT * FROM tabular_cells ORDER BY row_document_id, column_id";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec(
        "DELETE FROM tabular_tables; DELETE FROM tabular_columns; DELETE FROM tabular_rows; "
        "DELETE FROM tabular_cells");
    std::vector<store::StoredEvent<tabular::TableEvent>> stored;
    for (const tabular::TableEvent& event : c.events) {
      // The events are stored once and applied twice, so both passes see the same recorded times.
      // Storing them again would change created_at and first_seen and make equal results look
      // different.
      stored.push_back(append<tabular::TableEventCodec>(d::table_stream_id(kTable), event));
    }
    for (const auto& event : stored) ASSERT_APPLIED(apply_table_event(writer(), kTable, event));
    std::vector<std::string> one_by_one = rows(tabular_rows);
    // UNION ALL promises no order, and the two ways may insert in different orders, so both lists
    // are sorted before they are compared.
    std::sort(one_by_one.begin(), one_by_one.end());
    const std::vector<std::string> cells_one_by_one = rows(cell_rows);
    // Guards against two empty results passing as equal. Even the case without a table row leaves
    // grid rows, so no case should end up empty.
    ASSERT_FALSE(one_by_one.empty());

    exec(
        "DELETE FROM tabular_tables; DELETE FROM tabular_columns; DELETE FROM tabular_rows; "
        "DELETE FROM tabular_cells");
    // Takes the whole vector in one call; applied_events is among the compared fields, so events
    // whose cell write is skipped must still be counted.
    ASSERT_APPLIED(apply_table_events(writer(), kTable, stored));
    std::vector<std::string> at_once = rows(tabular_rows);
    std::sort(at_once.begin(), at_once.end());
    EXPECT_EQ(at_once, one_by_one);
    EXPECT_EQ(rows(cell_rows), cells_one_by_one);
  }
}

// The same scheme for drafts: draft() sends one event, and the rows of drafts, draft_sections and
// draft_section_content are read back. A section's title, brief and place live apart from its
// content, which has its own row and may be absent.
class DraftRows : public ReadModelTest {
 protected:
  const Uuid kDraft = id(1);

  Result<void> add_section(int n, std::string title = "Parties") {
    return draft(kDraft, drafting::SectionAdded{{id(n), std::move(title), "Name the parties"}});
  }
  // Gives "(none)" when there is no content row, which is a different state from a row whose text
  // is NULL. It looks up by section id alone, so section ids must not repeat between drafts within
  // a test.
  std::string content(int n) {
    std::vector<std::string> all =
        rows("SELECT state, text, error FROM draft_section_content WHERE section_id = '" +
             id_text(n) + "'");
    return all.empty() ? "(none)" : all.front();
  }
  std::string updated_at() { return value("SELECT updated_at FROM drafts"); }
};

TEST_F(DraftRows, TheDraftRowAndItsBrief) {
  const std::string created = next_recorded();
  ASSERT_APPLIED(draft(kDraft, drafting::Created{id(2), " Lease "}));
  EXPECT_EQ(value("SELECT * FROM drafts"),
            id_text(1) + "|" + id_text(2) + "| Lease |NULL|" + created + "|" + created);

  struct Case {
    std::string brief;
    std::string stored;
  };
  // Blanks are trimmed at both ends and kept inside, so "  a  b \n" becomes "a  b". The no-break
  // space and the ideographic space count as blank, and a brief with nothing left is stored as
  // NULL, not as an empty string. The zero-width space is not a blank and stays. Titles are not
  // trimmed, as the creation above shows.
  for (const Case& c : std::vector<Case>{{"  a  b \n", "a  b"},
                                         {" \n\t\u00a0\u3000", "NULL"},
                                         {"", "NULL"},
                                         {"\u200bx\u200b", "\u200bx\u200b"}}) {
    const std::string recorded = next_recorded();
    ASSERT_APPLIED(draft(kDraft, drafting::BriefSet{c.brief}));
    EXPECT_EQ(value("SELECT brief FROM drafts"), c.stored) << c.brief;
    // The time moves even when the stored brief stays NULL, as from the second case to the third.
    EXPECT_EQ(updated_at(), recorded);
  }
}

TEST_F(DraftRows, SectionsKeepTheirPlacesAndEditsDropTheirContent) {
  ASSERT_APPLIED(draft(kDraft, drafting::Created{id(2), "Lease"}));
  ASSERT_APPLIED(add_section(10));
  ASSERT_APPLIED(add_section(11));
  ASSERT_APPLIED(add_section(12));
  ASSERT_APPLIED(draft(kDraft, drafting::SectionRemoved{id(11)}));
  const std::string added = next_recorded();
  ASSERT_APPLIED(add_section(13));
  EXPECT_EQ(updated_at(), added);
  // The same rule as for columns: 12 holds place 2, so 13 gets 3 and the place of 11 stays empty.
  EXPECT_EQ(rows("SELECT section_id, position FROM draft_sections ORDER BY position"),
            (std::vector<std::string>{id_text(10) + "|0", id_text(12) + "|2", id_text(13) + "|3"}));
  // Added again: the first place, the new title and brief.
  ASSERT_APPLIED(add_section(10, "Recitals"));
  EXPECT_EQ(value("SELECT title, brief, position FROM draft_sections WHERE section_id = '" +
                  id_text(10) + "'"),
            "Recitals|Name the parties|0");

  ASSERT_APPLIED(draft(kDraft, drafting::SectionDrafted{id(10), "The parties are..."}));
  const std::string edited = next_recorded();
  // An edit deletes the content row outright but keeps the section's place, so the section reads
  // as not yet drafted until its next outcome.
  ASSERT_APPLIED(draft(kDraft, drafting::SectionEdited{id(10), "Parties", "New brief"}));
  EXPECT_EQ(content(10), "(none)");
  EXPECT_EQ(value("SELECT title, brief, position FROM draft_sections WHERE section_id = '" +
                  id_text(10) + "'"),
            "Parties|New brief|0");
  EXPECT_EQ(updated_at(), edited);

  ASSERT_APPLIED(draft(kDraft, drafting::SectionDrafted{id(12), "text"}));
  // The content row must go with its section, or it would be found again if the same id were added
  // later.
  ASSERT_APPLIED(draft(kDraft, drafting::SectionRemoved{id(12)}));
  EXPECT_EQ(content(12), "(none)");
}

TEST_F(DraftRows, SectionOutcomesReplaceTheContentRowAndLeaveTheDraftAlone) {
  ASSERT_APPLIED(draft(kDraft, drafting::Created{id(2), "Lease"}));
  ASSERT_APPLIED(add_section(10));
  const std::string updated = updated_at();

  ASSERT_APPLIED(draft(kDraft, drafting::SectionStarted{id(10)}));
  EXPECT_EQ(content(10), "\"generating\"|NULL|NULL");
  ASSERT_APPLIED(draft(kDraft, drafting::SectionDrafted{id(10), "Drafted"}));
  EXPECT_EQ(content(10), "\"done\"|Drafted|NULL");
  ASSERT_APPLIED(draft(kDraft, drafting::SectionFailed{id(10), "no model"}));
  EXPECT_EQ(content(10), "\"error\"|NULL|no model");
  // Text typed by hand ends in the same state as drafted text and clears the error of the failed
  // run before it.
  ASSERT_APPLIED(draft(kDraft, drafting::SectionTextEdited{id(10), "Mine", {}}));
  EXPECT_EQ(content(10), "\"done\"|Mine|NULL");
  ASSERT_APPLIED(draft(kDraft, drafting::SectionStarted{id(10)}));
  EXPECT_EQ(content(10), "\"generating\"|NULL|NULL");
  // None of the five outcomes above moves updated_at; changes to the brief and to the list of
  // sections do.
  EXPECT_EQ(updated_at(), updated);

  // A draft without a row still gets its content row.
  ASSERT_APPLIED(draft(id(9), drafting::SectionDrafted{id(90), "x"}));
  EXPECT_EQ(content(90), "\"done\"|x|NULL");
}

TEST_F(DraftRows, DeletionRemovesEveryRowOfTheDraftOrNone) {
  ASSERT_APPLIED(draft(kDraft, drafting::Created{id(2), "Lease"}));
  ASSERT_APPLIED(add_section(10));
  ASSERT_APPLIED(draft(kDraft, drafting::SectionDrafted{id(10), "x"}));
  auto count = [&] {
    return rows(
               "SELECT 1 FROM drafts UNION ALL SELECT 1 FROM draft_sections UNION ALL "
               "SELECT 1 FROM draft_section_content")
        .size();
  };

  exec(
      "CREATE TRIGGER keep_drafts BEFORE DELETE ON drafts "
      "BEGIN SELECT RAISE(ABORT, 'drafts are kept'); END");
  // The failing statement is the one on drafts; whatever the deletion removed from the other two
  // tables before it has to come back, which keeps the count at 3.
  EXPECT_EQ(error_of(draft(kDraft, drafting::Deleted{})), "drafts are kept");
  EXPECT_EQ(count(), 3u);
  // An edit that fails after its first statement leaves the section as it was.
  exec(
      "CREATE TRIGGER keep_content BEFORE DELETE ON draft_section_content "
      "BEGIN SELECT RAISE(ABORT, 'content is kept'); END");
  // The content row written above is still there, since the deletion was undone, and it is what
  // makes this trigger fire. The title had already been updated by then and must return to its old
  // value.
  EXPECT_EQ(error_of(draft(kDraft, drafting::SectionEdited{id(10), "T", "B"})), "content is kept");
  EXPECT_EQ(value("SELECT title FROM draft_sections"), "Parties");
  exec("DROP TRIGGER keep_drafts");
  exec("DROP TRIGGER keep_content");

  ASSERT_APPLIED(draft(kDraft, drafting::Deleted{}));
  EXPECT_EQ(count(), 0u);
}

TEST_F(DraftRows, AStreamAtOnceLeavesTheRowsOfItsEventsOneByOne) {
  using Events = std::vector<drafting::DraftEvent>;
  const drafting::DraftEvent created = drafting::Created{id(2), "Lease"};
  const auto added = [](int n) -> drafting::DraftEvent {
    return drafting::SectionAdded{{id(n), "Rent", "State the rent"}};
  };
  const auto started = [](int n) -> drafting::DraftEvent {
    return drafting::SectionStarted{id(n)};
  };
  const auto drafted = [](int n) -> drafting::DraftEvent {
    return drafting::SectionDrafted{id(n), "The Tenant shall pay " + std::to_string(n)};
  };
  const auto edited_text = [](int n) -> drafting::DraftEvent {
    return drafting::SectionTextEdited{id(n), "Edited " + std::to_string(n), {}};
  };
  const auto failed = [](int n) -> drafting::DraftEvent {
    return drafting::SectionFailed{id(n), "no answer"};
  };
  struct Case {
    std::string name;
    Events events;
  };
  // The content row must follow the last event that touches it, whether that writes or deletes.
  // With an edit after the last outcome no content may remain, so a batch that saved outcomes for
  // the end would bring back dropped text. In the last case section 12 ends as "Edited 12" and 13
  // as generating, with no draft or section row at all.
  const std::vector<Case> cases{
      {"sections started then drafted, as the log holds them",
       {created, drafting::BriefSet{"A lease"}, added(10), started(10), drafted(10), added(11),
        started(11), drafted(11)}},
      {"outcomes interleaved, failed and run again",
       {created, added(10), added(11), started(10), started(11), failed(10), drafted(11),
        started(10), edited_text(10)}},
      {"the last outcome is a new start", {created, added(10), drafted(10), started(10)}},
      {"an edit drops the content between outcomes",
       {created, added(10), started(10), drafted(10),
        drafting::SectionEdited{id(10), "Rent", "New brief"}, started(10)}},
      {"an edit after the last outcome",
       {created, added(10), drafted(10), drafting::SectionEdited{id(10), "Rent", "B"}}},
      {"a section removed and added again",
       {created, added(10), started(10), drafting::SectionRemoved{id(10)}, added(10), drafted(10)}},
      {"the draft deleted between outcomes",
       {created, added(10), started(10), drafting::Deleted{}, created, added(10), failed(10)}},
      {"outcomes without a draft or section", {drafted(12), started(13), edited_text(12)}},
  };
  // The rowid is compared as well, so the batch must insert drafts and sections in the same order
  // as single events. An emptied table numbers its rows from 1 again, which makes the two passes
  // comparable.
  const auto draft_rows = [&] {
    std::vector<std::string> all = rows("SELECT rowid, * FROM drafts");
    for (std::string& section : rows("SELECT rowid, * FROM draft_sections")) all.push_back(section);
    return all;
  };
  // Skipped writes leave gaps in the content rows' rowids, not a new order.
  const std::string content_rows = "SELECT * FROM draft_section_content ORDER BY rowid";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto empty = [&] {
      exec("DELETE FROM drafts; DELETE FROM draft_sections; DELETE FROM draft_section_content");
    };
    empty();
    std::vector<store::StoredEvent<drafting::DraftEvent>> stored;
    for (const drafting::DraftEvent& event : c.events) {
      // Appending only stores the event; the same stored events, with the same times, then feed
      // both passes. The stream keeps growing from case to case, but each pass is given this
      // case's events alone.
      stored.push_back(append<drafting::DraftEventCodec>(d::draft_stream_id(kDraft), event));
    }
    for (const auto& event : stored) ASSERT_APPLIED(apply_draft_event(writer(), kDraft, event));
    const std::vector<std::string> one_by_one = draft_rows();
    const std::vector<std::string> content_one_by_one = rows(content_rows);

    empty();
    ASSERT_APPLIED(apply_draft_events(writer(), kDraft, stored));
    EXPECT_EQ(draft_rows(), one_by_one);
    EXPECT_EQ(rows(content_rows), content_one_by_one);
  }
}

}  // namespace
}  // namespace pelr::readmodel::testing
