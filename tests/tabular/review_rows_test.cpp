// Review rows: one per extracted answer, with its quote checked against the
// cited document's current extraction.

#include "tabular/review_rows.h"

#include <gtest/gtest.h>

#include "documents/matters/matter_command_bodies.h"
#include "tabular_workspace.h"

namespace pelr::tabular::testing {
namespace {

namespace tab = domain::tabular;
using domain::citations::CitationRef;

// Cell outcomes go straight to the command actor here, so no model call takes part: a test fixes
// the answer and the quote, and list_review_rows supplies the verdict.
class ReviewRows : public TabularWorkspace {
 protected:
  // Records a cell outcome as a run would.
  void record(const Uuid& table, tab::TableEvent event) {
    // The assertion returns from this helper only. A refused outcome fails the test, yet the test
    // body runs on with that cell missing.
    auto done = actors::ask_command(state().commands, actors::RecordCell{table, std::move(event)});
    ASSERT_TRUE(done) << done.error().message();
  }

  static CitationRef cite(std::optional<Uuid> document, std::optional<std::string> span) {
    return CitationRef{.number = 1, .label = "[1]", .document_id = document, .span = span};
  }
};

TEST_F(ReviewRows, VerdictsFollowTheCitedDocumentsText) {
  // The quote recorded below, "five hundred pounds per month", starts in the first paragraph and
  // ends in the second, so it verifies only if matching runs across the paragraph break.
  Uuid lease = add_text_document("Lease", {"The rent is five hundred pounds", "per month."});
  Uuid scan = add_document(
      "Scan", documents::OcrOutcome{
                  std::get<documents::TextOutcome>(text_outcome({"Signed at London"})).paragraphs,
                  "anthropic/m", std::nullopt});
  Uuid unread = add_document("Unread", std::nullopt);
  Uuid gone = add_text_document("Gone", {"Gone text"});
  Uuid table = create_table("Leases");
  Uuid rent = add_column(table, "Rent");
  Uuid place = add_column(table, "Place");
  Uuid removed = add_column(table, "Removed");

  record(table,
         tab::CellExtracted{lease, rent, "500", cite(lease, "five hundred pounds per month")});
  record(table, tab::CellExtracted{lease, place, "London", cite(scan, "Signed at London")});
  // An answer with no citation still makes a row, and its verdict is not-found.
  record(table, tab::CellExtracted{scan, rent, "none", std::nullopt});
  record(table, tab::CellExtracted{scan, place, "Paris", cite(scan, "Signed at Paris")});
  record(table, tab::CellExtracted{unread, rent, "1", cite(unread, "anything")});
  // The quote does occur in Scan, but the citation names no document, and not-found is expected: a
  // quote isn't looked up elsewhere in the matter.
  record(table, tab::CellExtracted{unread, place, "2", cite(std::nullopt, "Signed at London")});
  // The row document and the cited document differ. Detaching Gone below costs the row its source
  // title, while the quote still verifies against Lease.
  record(table, tab::CellExtracted{gone, rent, "3", cite(lease, "The rent")});
  // A failed cell has no answer and gives no row. The Rent row of the same document shows that the
  // detachment isn't the cause.
  record(table, tab::CellFailed{gone, place, "no value returned"});
  record(table, tab::CellStarted{lease, removed});
  // This answer is complete, but its column is removed below and the expected rows leave it out:
  // removing a column takes its answers out of the review.
  record(table, tab::CellExtracted{scan, removed, "4", std::nullopt});
  ASSERT_TRUE(actors::ask_command(state().commands, actors::DetachDocument{gone}));
  ok("remove_column",
     json::write(json::Object{{"tableId", table.to_string()}, {"columnId", removed.to_string()}}));

  auto rows = json::parse(ok("list_review_rows", with_id("matterId", matter())));
  ASSERT_TRUE(rows);
  // Summarised as source | clause | value | verification; their order within a
  // table follows the random ids, so it is compared sorted.
  std::vector<std::string> seen;
  for (const json::Value& row : *rows->as_array()) {
    seen.push_back(*row.get("source").as_string() + "|" + *row.get("clause").as_string() + "|" +
                   *row.get("extractedValue").as_string() + "|" +
                   *row.get("verification").as_string());
    EXPECT_EQ(*row.get("matterId").as_string(), matter().to_string());
  }
  std::vector<std::string> expected{
      "Lease|Rent|500|verified",
      "Lease|Place|London|verified-from-ocr",
      "Scan|Rent|none|not-found",
      "Scan|Place|Paris|not-found",
      "Unread|Rent|1|not-found",
      "Unread|Place|2|not-found",
      "(document no longer attached)|Rent|3|verified",
  };
  std::sort(seen.begin(), seen.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);

  // A row without a citation has no citation key; the ids are stable.
  const std::string again = ok("list_review_rows", with_id("matterId", matter()));
  // Whole replies are compared, so the order of the rows has to hold between calls as well as
  // their ids.
  EXPECT_EQ(json::write(*rows), again);
  for (const json::Value& row : *rows->as_array()) {
    if (*row.get("extractedValue").as_string() == "none") {
      EXPECT_EQ(row.get("citation").as_object(), nullptr);
      EXPECT_EQ(*row.get("id").as_string(), review_row_id(table, scan, rent).to_string());
    }
  }
}

TEST_F(ReviewRows, TablesComeLatestFirstAndRowIdsAreNameBased) {
  Uuid lease = add_text_document("Lease", {"text"});
  Uuid first = create_table("First");
  Uuid first_rent = add_column(first, "Rent");
  Uuid second = create_table("Second");
  Uuid second_rent = add_column(second, "Rent");
  record(first, tab::CellExtracted{lease, first_rent, "one", std::nullopt});
  record(second, tab::CellExtracted{lease, second_rent, "two", std::nullopt});
  auto rows = json::parse(ok("list_review_rows", with_id("matterId", matter())));
  ASSERT_EQ(rows->as_array()->size(), 2u);
  EXPECT_EQ(*(*rows->as_array())[0].get("extractedValue").as_string(), "two");
  EXPECT_NE(*(*rows->as_array())[0].get("id").as_string(),
            *(*rows->as_array())[1].get("id").as_string());

  // The id: SHA-1 name-based in the fixed namespace, over the three ids' bytes.
  const Uuid t = *Uuid::parse("00112233-4455-6677-8899-aabbccddeeff");
  const Uuid d = *Uuid::parse("10000000-0000-4000-8000-000000000001");
  const Uuid c = *Uuid::parse("20000000-0000-4000-8000-000000000002");
  Uuid id = review_row_id(t, d, c);
  EXPECT_EQ(id.version(), 5);
  std::string name;
  // The name is 48 bytes: table, document, column, 16 raw bytes each. The length is passed because
  // t begins with a zero byte, which would end a C string at once.
  for (const Uuid* part : {&t, &d, &c}) {
    name.append(reinterpret_cast<const char*>(part->bytes().data()), 16);
  }
  EXPECT_EQ(id, Uuid::new_v5(*Uuid::parse("33333333-3333-4333-8333-000000000000"), name));

  EXPECT_EQ(ok("list_review_rows", with_id("matterId", Uuid::new_v4())), "[]");
  // The first 50 characters stop inside the command's name, which leaves the parser's own wording
  // for a bad id out of the test.
  EXPECT_EQ(error("list_review_rows", R"({"matterId":"x"})").substr(0, 50),
            "invalid args `matterId` for command `list_review_r");
}

// What the roster and the overview show as flagged is what the citation check
// lists as not found, and it follows the changes that move the check's rows.
TEST_F(ReviewRows, TheMattersFlaggedCountIsItsRowsNotFound) {
  const CommandCaller matters(pelr::documents::matter_command_bodies(), state_);
  // The roster's first entry is this matter, the only one created here. The checks are EXPECT
  // because ASSERT returns nothing and can't stand in a lambda that returns a value.
  const auto shown = [&] {
    auto listed = json::parse(matters.ok("list_matters", "{}"));
    auto summary = json::parse(matters.ok("get_matter", with_id("matterId", matter())));
    EXPECT_TRUE(listed && summary);
    const std::uint64_t roster = *(*listed->as_array())[0].get("flaggedCitationCount").as_u64();
    EXPECT_EQ(summary->get("flaggedCitationCount").as_u64(), roster) << "roster and overview";
    return roster;
  };
  const auto not_found = [&] {
    auto rows = json::parse(ok("list_review_rows", with_id("matterId", matter())));
    return static_cast<std::uint64_t>(std::ranges::count_if(*rows->as_array(), [](const auto& row) {
      return *row.get("verification").as_string() == "not-found";
    }));
  };
  Uuid lease = add_text_document("Lease", {"The rent is five hundred pounds per month."});
  Uuid scan = add_document("Scan", documents::NoTextLayerOutcome{});
  Uuid table = create_table("Leases");
  Uuid rent = add_column(table, "Rent");
  Uuid term = add_column(table, "Term");
  EXPECT_EQ(shown(), 0u);
  // Of these four answers only the first verifies. "ten years" isn't in Lease, the scan has no
  // text yet and the last cites nothing, which gives the 3 of the first step.
  record(table, tab::CellExtracted{lease, rent, "500", cite(lease, "five hundred pounds")});
  record(table, tab::CellExtracted{lease, term, "10", cite(lease, "ten years")});
  record(table, tab::CellExtracted{scan, rent, "400", cite(scan, "four hundred pounds")});
  record(table, tab::CellExtracted{scan, term, "5", std::nullopt});

  struct Step {
    std::string what;
    std::function<void()> change;
    std::uint64_t flagged;
  };
  // The steps build on each other: each count assumes the changes before it, so reordering them
  // means working the counts out again.
  const std::vector<Step> steps = {
      {"as answered", [] {}, 3},
      {"the scan read",
       [&] {
         // The scan now holds its quote "four hundred pounds", so its Rent row verifies and 3
         // falls to 2.
         ASSERT_TRUE(actors::ask_command(
             state().commands,
             actors::RecordExtraction{
                 scan,
                 documents::Extraction{
                     .page_count = 1,
                     .outcome = documents::OcrOutcome{std::get<documents::TextOutcome>(
                                                          text_outcome({"four hundred pounds"}))
                                                          .paragraphs,
                                                      "anthropic/m", std::nullopt},
                     .extracted_at = {}}}));
       },
       2},
      {"a cell run again",
       [&] {
         // Replaces the "ten years" answer with a quote Lease does hold, leaving just the uncited
         // Scan/Term answer.
         record(table, tab::CellExtracted{lease, term, "1", cite(lease, "per month")});
       },
       1},
      {"a column removed",
       [&] {
         // Both Term rows go, the uncited one included, and the two Rent rows left are verified.
         // The last step then detaches Lease: its Rent quote loses its text and counts again,
         // while the scan's still verifies.
         ok("remove_column", json::write(json::Object{{"tableId", table.to_string()},
                                                      {"columnId", term.to_string()}}));
       },
       0},
      {"the cited document detached",
       [&] { ASSERT_TRUE(actors::ask_command(state().commands, actors::DetachDocument{lease})); },
       1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(not_found(), step.flagged);
    EXPECT_EQ(shown(), step.flagged);
  }
}

}  // namespace
}  // namespace pelr::tabular::testing
