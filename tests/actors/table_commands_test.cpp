// Table requests through the command actor: tables and columns by decision,
// cell outcomes at the stream's head, and the tabular rows that follow.

#include "command_test_support.h"
#include "domain/stream_ids.h"
#include "domain/tabular/table_event.h"
#include "readmodel/table_queries.h"

namespace pelr::actors::testing {
namespace {

namespace tabular = domain::tabular;

// Requests go through the command actor; the tests then read the table's event stream and the grid
// built from the read model, and expect the two to agree.
class TableCommands : public CommandWorkspace {
 protected:
  std::vector<store::StoredEvent<tabular::TableEvent>> table_events(const Uuid& id) {
    return events<tabular::TableEventCodec>(domain::table_stream_id(id));
  }

  // A failed load is reported as a test failure, while a table without a grid is a normal empty
  // result. Callers that dereference the result rely on the table being present.
  std::optional<tabular::TabularGrid> grid(const Uuid& id) {
    auto loaded = readmodel::load_table_grid(*pool_, id);
    EXPECT_TRUE(loaded) << loaded.error().message();
    return loaded.value_or(std::nullopt);
  }

  Uuid matter_ = Uuid::new_v4();  // no matter needed
};

// The replies must equal what was stored, down to ids and times, so a caller can use them without
// reading the table back.
TEST_F(TableCommands, CreateAndAddColumnReplyWhatWasStored) {
  Result<tabular::TabularTable> table = send(CreateTable{matter_, "Leases"});
  ASSERT_TRUE(table) << table.error().message();
  auto stored = table_events(table->id);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "table");
  // The id is taken from the reply because it is generated, and both times come from the stored
  // event: a new table's update time equals its creation time.
  EXPECT_EQ(*table, (tabular::TabularTable{.id = table->id,
                                           .matter_id = matter_,
                                           .name = "Leases",
                                           .columns = {},
                                           .created_at = stored[0].created_utc,
                                           .updated_at = stored[0].created_utc}));

  Result<tabular::TabularColumn> rent =
      send(AddColumn{table->id, "Rent", "What is the rent?", tabular::ColumnFormat::kCurrency});
  // The same request sent twice makes two columns. Name and prompt do not identify a column; its
  // generated id does.
  Result<tabular::TabularColumn> again =
      send(AddColumn{table->id, "Rent", "What is the rent?", tabular::ColumnFormat::kCurrency});
  ASSERT_TRUE(rent && again);
  EXPECT_NE(rent->id, again->id);
  // Index 0 holds the table's creation, so the first column is event 1.
  EXPECT_EQ(table_events(table->id)[1].data, tabular::TableEvent(tabular::ColumnAdded{*rent}));
  EXPECT_EQ(grid(table->id)->table.columns, (std::vector<tabular::TabularColumn>{*rent, *again}));

  // Removal goes by id, so the twin with the same name and prompt stays.
  ASSERT_TRUE(send(RemoveColumn{table->id, again->id}));
  EXPECT_EQ(grid(table->id)->table.columns, std::vector<tabular::TabularColumn>{*rent});
}

TEST_F(TableCommands, Refusals) {
  Uuid table = send(CreateTable{matter_, "Leases"})->id;
  Uuid missing = Uuid::new_v4();
  // Drops the column from the result so that these cases have the same result type as requests
  // that answer with no value.
  auto column = [&](Uuid id, std::string name, std::string prompt) {
    return without_value(send(AddColumn{id, std::move(name), std::move(prompt)}));
  };
  // The case without a stream also passes a blank name and a blank prompt, yet expects the missing
  // table's text, so existence is decided before the fields are checked.
  expect_refusals({
      {"blank name",
       [&] {
         // U+00A0 is a no-break space: a name counts as blank with it too, not just with ASCII
         // spaces.
         return without_value(send(CreateTable{matter_, "\u00a0 "}));
       },
       "a table name must not be empty"},
      {"column on a table without a stream", [&] { return column(missing, "", ""); },
       "this table does not exist"},
      {"blank column name", [&] { return column(table, " ", "p"); },
       "a column name must not be empty"},
      {"blank prompt", [&] { return column(table, "n", ""); }, "a column prompt must not be empty"},
      {"remove a column the table lacks",
       [&] {
         // The table exists but has no columns, so the refusal concerns the column and not the
         // table.
         return send(RemoveColumn{table, Uuid::new_v4()});
       },
       "this column does not exist on the table"},
  });
}

// Unlike table and column changes, cell outcomes are not checked against the table's state; they
// go on at the stream's next version.
TEST_F(TableCommands, CellOutcomesAreAppendedInAnyStateAndFollowedByTheGrid) {
  Uuid table = send(CreateTable{matter_, "Leases"})->id;
  Uuid column = send(AddColumn{table, "Rent", "What is the rent?"})->id;
  Uuid document = Uuid::new_v4();

  ASSERT_TRUE(send(RecordCell{table, tabular::CellStarted{document, column}}));
  ASSERT_TRUE(send(RecordCell{table, tabular::CellExtracted{document, column, "EUR 100", {}}}));
  auto stored = table_events(table);
  // Creation and column take versions 0 and 1, so the two outcomes land at 2 and 3.
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[2].version, 2u);
  EXPECT_EQ(stored[3].version, 3u);
  auto cells = grid(table)->cells;
  // Both outcomes name the same document and column, so they update one cell, and the later one
  // gives its state and value.
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].state, domain::GenerationState::kDone);
  EXPECT_EQ(cells[0].value, "EUR 100");
  // No request added the document as a row; it appears because a cell event named it.
  EXPECT_EQ(grid(table)->row_document_ids, std::vector<Uuid>{document});

  // A table without a stream gets one that begins with the cell event ...
  Uuid unknown = Uuid::new_v4();
  ASSERT_TRUE(send(RecordCell{unknown, tabular::CellFailed{document, column, "timeout"}}));
  EXPECT_EQ(table_events(unknown).size(), 1u);
  // ... and a removed column of a deleted table still takes its outcome.
  ASSERT_TRUE(send(DeleteMatter{matter_}));
  // Deleting the matter takes the table out of the read model, while its stream remains and can
  // still grow.
  EXPECT_FALSE(grid(table));
  ASSERT_TRUE(send(RecordCell{table, tabular::CellStarted{document, column}}));
  // Four events from before, one from the matter's deletion and one from this outcome.
  EXPECT_EQ(table_events(table).size(), 6u);
}

TEST_F(TableCommands, ABatchOfCellOutcomesIsAppendedTogetherInItsOrder) {
  Uuid table = send(CreateTable{matter_, "Leases"})->id;
  Uuid rent = send(AddColumn{table, "Rent", "What is the rent?"})->id;
  Uuid term = send(AddColumn{table, "Term", "How long?"})->id;
  Uuid document = Uuid::new_v4();
  // An empty batch succeeds and appends nothing, which leaves the creation and the two columns.
  ASSERT_TRUE(send(RecordCells{table, {}}));
  EXPECT_EQ(table_events(table).size(), 3u);

  // Outcomes for two cells are interleaved, so the check on positions would notice events that
  // were regrouped by cell.
  std::vector<tabular::TableEvent> batch{tabular::CellStarted{document, rent},
                                         tabular::CellStarted{document, term},
                                         tabular::CellExtracted{document, rent, "EUR 100", {}},
                                         tabular::CellFailed{document, term, "no value returned"}};
  ASSERT_TRUE(send(RecordCells{table, batch}));
  auto stored = table_events(table);
  ASSERT_EQ(stored.size(), 7u);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // The batch follows versions 0 to 2, so its entry i gets version 3 + i, ending at 6.
    EXPECT_EQ(stored[3 + i].version, 3 + i);
    EXPECT_EQ(stored[3 + i].data, batch[i]);
  }
  auto cells = grid(table)->cells;
  ASSERT_EQ(cells.size(), 2u);
  // The last event for a cell decides its state: rent ends as extracted and term as failed.
  // Matching by column id keeps the check independent of the order of cells.
  for (const auto& cell : cells) {
    EXPECT_EQ(cell.state, cell.column_id == rent ? domain::GenerationState::kDone
                                                 : domain::GenerationState::kError);
  }
}

TEST_F(TableCommands, AFailedRowUpdateIsLoggedWithTheTable) {
  Uuid table = send(CreateTable{matter_, "Leases"})->id;
  // Only the read model is damaged, so the append still works and the failure is confined to the
  // row update.
  read_model_sql("DROP TABLE tabular_cells");
  Uuid column = Uuid::new_v4();
  // The request still succeeds, because the outcome is already stored when the row update fails.
  ASSERT_TRUE(send(RecordCell{table, tabular::CellStarted{Uuid::new_v4(), column}}));
  expect_failed_row_update(kRowUpdateFailed, "table_id", table, "no such table: tabular_cells");
  // Creation plus the cell event: the failed update did not undo the append.
  EXPECT_EQ(table_events(table).size(), 2u);
}

}  // namespace
}  // namespace pelr::actors::testing
