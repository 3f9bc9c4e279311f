// Running a table against the fake provider over HTTP: one call per row
// document, at most four at once, every outcome recorded and published.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tabular_workspace.h"

namespace pelr::tabular::testing {
namespace {

using TableRun = TabularWorkspace;

// The grid's cells as "doc/column -> state:value-or-error".
std::map<std::string, std::string> cells_of(const json::Value& grid) {
  // A finished cell reads like "done:5" and a failed one like "error!no value returned"; an absent
  // member adds nothing. Cells with the same document and column share one entry, so the map's
  // size counts distinct cells.
  std::map<std::string, std::string> cells;
  for (const json::Value& cell : *grid.get("cells").as_array()) {
    std::string detail = *cell.get("state").as_string();
    if (const std::string* value = cell.get("value").as_string()) detail += ":" + *value;
    if (const std::string* error = cell.get("error").as_string()) detail += "!" + *error;
    cells[*cell.get("rowDocumentId").as_string() + "/" + *cell.get("columnId").as_string()] =
        detail;
  }
  return cells;
}

// Has to match the keys cells_of builds. With any other form, operator[] on the map would add an
// empty entry and the comparison would fail on that.
std::string key(const Uuid& document, const Uuid& column) {
  return document.to_string() + "/" + column.to_string();
}

TEST_F(TableRun, FillsEveryCellWithAtMostFourCallsInFlight) {
  Uuid table = create_table("Leases");
  Uuid rent = add_column(table, "Rent");
  Uuid term = add_column(table, "Term");
  std::vector<Uuid> documents;
  for (int i = 0; i < 9; ++i) {
    documents.push_back(
        add_text_document("Lease " + std::to_string(i), {"Rent is " + std::to_string(i)}));
    // One line per column, its id and value parted by a tab. Replies are matched by document id,
    // so the calls may arrive in any order, and the 150 ms delay holds each open long enough for
    // calls to overlap.
    script_reply(documents.back(),
                 rent.to_string() + "\t" + std::to_string(i) + " a month\n" + term.to_string() +
                     "\t" + std::to_string(i) + " years",
                 150);
  }
  // Neither an unread scan, a failed reading nor an unread document is a row.
  add_document("Scan", documents::NoTextLayerOutcome{});
  add_document("Unreadable", documents::FailedOutcome{"this PDF could not be read"});
  add_document("Not read yet", std::nullopt);

  // The grid is read straight after this call, so run_table may answer only once the outcomes are
  // recorded.
  EXPECT_EQ(ok("run_table", with_id("tableId", table)), "null");

  auto stats = fake_.stats();
  // Nine documents with two columns each make nine calls and 18 cells: one call fills a whole row.
  EXPECT_EQ(stats.count, 9);
  EXPECT_LE(stats.max_in_flight, 4);
  // Two at once is enough to show that calls overlap; asking for four would tie the test to
  // timing.
  EXPECT_GE(stats.max_in_flight, 2);
  auto grid = json::parse(ok("get_grid", with_id("tableId", table)));
  std::vector<std::string> rows;
  for (const json::Value& id : *grid->get("rowDocumentIds").as_array())
    rows.push_back(*id.as_string());
  std::vector<std::string> expected_rows;
  for (const Uuid& d : documents) expected_rows.push_back(d.to_string());
  EXPECT_EQ(rows, expected_rows);
  auto cells = cells_of(*grid);
  EXPECT_EQ(cells.size(), 18u);
  EXPECT_EQ(cells[key(documents[3], rent)], "done:3 a month");
  EXPECT_EQ(cells[key(documents[8], term)], "done:8 years");

  // Every started event comes before the first outcome; outcomes in row, then column order.
  std::vector<std::string> names;
  std::vector<std::string> outcome_cells;
  // 36 is 18 started and 18 done events. The collector thread lags behind the run, so events waits
  // for that many, for ten seconds at most.
  for (const host::WebviewEvent& event : events(36)) {
    names.push_back(event.name);
    if (event.name == "table-cell-done") {
      auto payload = json::parse(event.payload);
      outcome_cells.push_back(*payload->get("cell").get("rowDocumentId").as_string() + "/" +
                              *payload->get("cell").get("columnId").as_string());
    }
  }
  // Asserted, since begin() + 18 below would pass the end of a shorter list.
  ASSERT_EQ(names.size(), 36u);
  EXPECT_EQ(std::count(names.begin(), names.begin() + 18, "table-cell-started"), 18);
  EXPECT_EQ(std::count(names.begin() + 18, names.end(), "table-cell-done"), 18);
  std::vector<std::string> expected_order;
  for (const Uuid& d : documents) {
    expected_order.push_back(key(d, rent));
    expected_order.push_back(key(d, term));
  }
  // Calls overlap, yet outcomes are published by row: a reply that finishes early has to wait for
  // the rows before it.
  EXPECT_EQ(outcome_cells, expected_order);
  // Index 18 is the first outcome. The exact text pins the member order and that a done cell
  // carries no error member.
  EXPECT_EQ(events()[18].payload, R"({"tableId":")" + table.to_string() +
                                      R"(","cell":{"rowDocumentId":")" + documents[0].to_string() +
                                      R"(","columnId":")" + rent.to_string() +
                                      R"(","state":"done","value":"0 a month"}})");
}

TEST_F(TableRun, AFailingOrMalformedAnswerFailsOnlyItsOwnCells) {
  Uuid table = create_table("Leases");
  Uuid rent = add_column(table, "Rent");
  Uuid term = add_column(table, "Term");
  Uuid good = add_text_document("Good", {"Rent 5"});
  Uuid refused = add_text_document("Refused", {"Rent 6"});
  Uuid partial = add_text_document("Partial", {"Rent 7"});
  Uuid chatty = add_text_document("Chatty", {"Rent 8"});
  script_reply(good, rent.to_string() + "\t5\n" + term.to_string() + "\t1 year");
  script_failure(refused, 400);
  // The columns come in reverse and Rent's value is empty: answers are taken by column id, not by
  // position, and an empty value counts as none.
  script_reply(partial, term.to_string() + "\t2 years\n" + rent.to_string() + "\t");
  // No line here starts with a column id, so both cells fail instead of the prose being taken as a
  // value.
  script_reply(chatty, "Sure! The rent is 8.");

  // Failed calls don't fail the command; they show only in their cells and events.
  EXPECT_EQ(ok("run_table", with_id("tableId", table)), "null");

  auto cells = cells_of(*json::parse(ok("get_grid", with_id("tableId", table))));
  EXPECT_EQ(cells[key(good, rent)], "done:5");
  EXPECT_EQ(cells[key(good, term)], "done:1 year");
  const std::string refused_rent = cells[key(refused, rent)];
  EXPECT_EQ(refused_rent.substr(0, 6), "error!") << refused_rent;
  EXPECT_NE(refused_rent.find("bad document"), std::string::npos) << refused_rent;
  // One refused call covers the whole row, so both cells carry the same error, the provider's
  // message included.
  EXPECT_EQ(cells[key(refused, term)], refused_rent);
  EXPECT_EQ(cells[key(partial, rent)], "error!no value returned");
  EXPECT_EQ(cells[key(partial, term)], "done:2 years");
  EXPECT_EQ(cells[key(chatty, rent)], "error!no value returned");
  EXPECT_EQ(cells[key(chatty, term)], "error!no value returned");

  std::vector<std::string> failed;
  // Four rows of two columns give 8 started events and 8 outcomes.
  for (const host::WebviewEvent& event : events(16)) {
    if (event.name == "table-cell-failed") failed.push_back(event.payload);
  }
  // Two failures come from Refused, one from Partial and two from Chatty; in row order the third,
  // index 2, is Partial's Rent.
  ASSERT_EQ(failed.size(), 5u);
  EXPECT_EQ(failed[2], R"({"tableId":")" + table.to_string() + R"(","rowDocumentId":")" +
                           partial.to_string() + R"(","columnId":")" + rent.to_string() +
                           R"(","error":"no value returned"})");
}

TEST_F(TableRun, AnEndlessAnswerFailsItsOwnCellsAtTheReplyCap) {
  Uuid table = create_table("Leases");
  Uuid rent = add_column(table, "Rent");
  Uuid good = add_text_document("Good", {"Rent 5"});
  Uuid endless = add_text_document("Endless", {"Rent 6"});
  script_reply(good, rent.to_string() + "\t5");
  // This reply never ends by itself, so the run finishes only because reading stops at the cap.
  fake_.script("POST /v1/messages",
               json::Array{json::Object{{"match", endless.to_string()}, {"endless", true}}});

  EXPECT_EQ(ok("run_table", with_id("tableId", table)), "null");

  auto cells = cells_of(*json::parse(ok("get_grid", with_id("tableId", table))));
  EXPECT_EQ(cells[key(good, rent)], "done:5");
  EXPECT_EQ(cells[key(endless, rent)],
            "error!anthropic: the reply passed 4 MiB, the most one answer may hold, and was cut "
            "off there");
}

TEST_F(TableRun, AReadScanIsARowBetweenTheTextDocumentsInAttachmentOrder) {
  Uuid table = create_table("Leases");
  Uuid rent = add_column(table, "Rent");
  Uuid lease = add_text_document("Lease", {"Rent is 5"});
  // The scan sits between two text documents, so a grid listing text documents first and scans
  // after them would fail below.
  Uuid scan = add_document(
      "Scanned lease",
      documents::OcrOutcome{.paragraphs = {{.page = 1, .index = 0, .text = "Rent is 7"}},
                            .engine = "openai/eye"});
  Uuid unread = add_document("Unread scan", documents::NoTextLayerOutcome{});
  Uuid later = add_text_document("Later lease", {"Rent is 9"});
  script_reply(lease, rent.to_string() + "\t5");
  script_reply(scan, rent.to_string() + "\t7");
  script_reply(later, rent.to_string() + "\t9");

  EXPECT_EQ(ok("run_table", with_id("tableId", table)), "null");

  auto grid = json::parse(ok("get_grid", with_id("tableId", table)));
  EXPECT_EQ(json::write(grid->get("rowDocumentIds")),
            json::write(json::Array{lease.to_string(), scan.to_string(), later.to_string()}));
  auto cells = cells_of(*grid);
  EXPECT_EQ(cells[key(scan, rent)], "done:7");
  EXPECT_FALSE(cells.contains(key(unread, rent)));
  // The model reads the transcription, marked as read from a scan.
  const std::string block = "<<<DOCUMENT id=" + scan.to_string() +
                            R"( title=\"Scanned lease\" source=\"ocr:openai/eye\">>>\nRent is 7\n)"
                            "<<<END DOCUMENT>>>";
  // The body is searched as raw JSON, so block spells its quotes and line breaks as backslash
  // escapes. The count of three shows that the unread scan cost no call.
  auto requests = fake_.requests();
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [&](const auto& request) {
    return request.body.find(block) != std::string::npos;
  })) << block;
}

TEST_F(TableRun, NothingToRunNeedsNoModel) {
  // Set after the fixture has started the application, so the refusal below holds only if the run
  // looks its provider up when called. The guard puts the fixture's value back at the end of the
  // test.
  ScopedEnv no_provider("PELLARION_PROVIDER", "");
  Uuid empty = create_table("No columns");
  add_text_document("Lease", {"text"});
  EXPECT_EQ(ok("run_table", with_id("tableId", empty)), "null");

  // The first matter already has a readable lease, so the case of columns without rows needs a
  // matter of its own.
  Uuid other_matter = *actors::ask_command(
      state().commands,
      actors::CreateMatter{.title = "Scans only",
                           .client = "Acme",
                           .governing_law = domain::matters::Jurisdiction::kIndia,
                           .jurisdictions = {domain::matters::Jurisdiction::kIndia}});
  add_document("Scan", documents::NoTextLayerOutcome{}, &other_matter);
  // The create_table helper works on the fixture's matter only, hence the direct command.
  auto scans = json::parse(
      ok("create_table",
         json::write(json::Object{{"matterId", other_matter.to_string()}, {"name", "Scans"}})));
  Uuid scans_table = *Uuid::parse(*scans->get("id").as_string());
  add_column(scans_table, "Rent");
  EXPECT_EQ(ok("run_table", with_id("tableId", scans_table)), "null");
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(fake_.stats().count, 0);

  // With rows and columns but no model routed, the run refuses before touching a cell.
  add_column(empty, "Rent");
  EXPECT_EQ(error("run_table", with_id("tableId", empty)),
            "No model is set for filling a comparison grid. Open Settings → Model access and "
            "route this job to a provider and model.");
  EXPECT_EQ(json::write(json::parse(ok("get_grid", with_id("tableId", empty)))->get("cells")),
            "[]");
  // Even with no model routed, an unknown table is refused as such: the table is looked up first.
  EXPECT_EQ(error("run_table", with_id("tableId", Uuid::new_v4())), "table not found");
}

TEST_F(TableRun, ASecondRunStartsEveryCellAgain) {
  Uuid table = create_table("Leases");
  Uuid rent = add_column(table, "Rent");
  Uuid lease = add_text_document("Lease", {"Rent 5"});
  script_reply(lease, rent.to_string() + "\t5");
  ok("run_table", with_id("tableId", table));
  // The cell is already done at this point; the second run has to call again and put 6 in place of
  // 5.
  script_reply(lease, rent.to_string() + "\t6");
  ok("run_table", with_id("tableId", table));
  auto cells = cells_of(*json::parse(ok("get_grid", with_id("tableId", table))));
  EXPECT_EQ(cells[key(lease, rent)], "done:6");
  std::vector<std::string> names;
  for (const auto& event : events(4)) names.push_back(event.name);
  EXPECT_EQ(names, (std::vector<std::string>{"table-cell-started", "table-cell-done",
                                             "table-cell-started", "table-cell-done"}));
}

}  // namespace
}  // namespace pelr::tabular::testing
