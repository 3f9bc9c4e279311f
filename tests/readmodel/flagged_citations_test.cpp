// The flagged counts: the review rows that read "not-found", worked out again
// only when a matter's tables or documents change, and known at launch
// before the tables are rebuilt when the last session's rows are the log's.

#include "readmodel/flagged_citations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "readmodel/rebuild.h"
#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

namespace documents = d::documents;
namespace tabular = d::tabular;
using d::citations::CitationRef;

class FlaggedCitations : public ReadModelTest {
 public:
  using ReadModelTest::append;
  using ReadModelTest::exec;
  using ReadModelTest::table;

  const Uuid kMatter = id(1);
  const Uuid kOther = id(2);
  const Uuid kTable = id(10);
  const Uuid kRent = id(11);
  const Uuid kTerm = id(12);

  void attach(int n, const Uuid& matter, std::optional<std::string> text) {
    ASSERT_APPLIED(document(documents::Attached{.document_id = id(n),
                                                .matter_id = matter,
                                                .title = "Lease",
                                                .kind = documents::DocumentKind::kPdf,
                                                .source_path = "Lease.pdf",
                                                .size_bytes = 1,
                                                .attached_at = at("2025-03-01T09:00:00Z")}));
    if (text) extract(n, documents::TextOutcome{.paragraphs = {paragraph(*text)}});
  }
  void extract(int n, documents::ExtractionOutcome outcome) {
    ASSERT_APPLIED(document(documents::Extracted{
        id(n), {.page_count = 1, .outcome = std::move(outcome), .extracted_at = {}}, {}}));
  }
  static documents::Paragraph paragraph(std::string text) {
    return {.page = 1, .index = 0, .clause_number = std::nullopt, .text = std::move(text)};
  }
  // A table of kMatter with the columns Rent and Term.
  void make_table() {
    ASSERT_APPLIED(table(kTable, tabular::Created{kMatter, "Leases"}));
    for (const Uuid& column : {kRent, kTerm}) {
      ASSERT_APPLIED(
          table(kTable, tabular::ColumnAdded{{column, "Q", "?", tabular::ColumnFormat::kText}}));
    }
  }
  void answer(int document, const Uuid& column, std::optional<CitationRef> citation) {
    ASSERT_APPLIED(
        table(kTable, tabular::CellExtracted{id(document), column, "value", std::move(citation)}));
  }
  static CitationRef cite(int document, std::string quote) {
    return {.number = 1, .label = "[1]", .document_id = id(document), .span = std::move(quote)};
  }

  // kMatter's count, asked for alone and with every matter's, which agree.
  std::uint32_t count() {
    auto counted = count_flagged_citations(*pool_, kMatter);
    EXPECT_TRUE(counted) << counted.error().message();
    auto all = count_flagged_citations_per_matter(*pool_);
    EXPECT_TRUE(all) << all.error().message();
    if (!counted || !all) return 0;
    auto listed = all->find(kMatter.to_string());
    EXPECT_EQ(listed == all->end() ? 0 : listed->second, *counted) << "one and all agree";
    return *counted;
  }
  std::vector<std::string> memo() {
    return rows("SELECT matter_id, flagged FROM flagged_citation_counts");
  }
};

TEST_F(FlaggedCitations, CountsTheReviewRowsThatAreNotFoundAndFollowEveryChange) {
  EXPECT_EQ(count(), 0u) << "a matter without tables";
  attach(20, kMatter, "The rent is five hundred pounds per month.");
  attach(21, kMatter, std::nullopt);  // a scan not read yet
  attach(22, kOther, "The rent is five hundred pounds per month.");
  make_table();
  answer(20, kRent, cite(20, "five hundred pounds"));                  // verified
  answer(20, kTerm, cite(20, "ten years"));                            // not in the text
  answer(21, kRent, cite(21, "five hundred pounds"));                  // no text yet
  answer(21, kTerm, std::nullopt);                                     // no citation
  answer(22, kRent, cite(22, "five hundred pounds"));                  // another matter's document
  ASSERT_APPLIED(table(kTable, tabular::CellStarted{id(22), kTerm}));  // gives no row
  EXPECT_EQ(count(), 4u);

  struct Step {
    std::string what;
    std::function<void()> change;
    std::uint32_t flagged;
  };
  const std::vector<Step> steps = {
      {"the scan is read",
       [&] {
         extract(21, documents::OcrOutcome{{paragraph("five hundred pounds")}, "m", std::nullopt});
       },
       3},
      {"a cell is run again", [&] { answer(20, kTerm, cite(20, "per month")); }, 2},
      {"a column is removed", [&] { ASSERT_APPLIED(table(kTable, tabular::ColumnRemoved{kTerm})); },
       1},
      {"the cited document is detached",
       [&] {
         ASSERT_APPLIED(document(documents::Detached{id(20), {}}));
       },
       2},
      {"a cell is started again",
       [&] {
         ASSERT_APPLIED(table(kTable, tabular::CellStarted{id(20), kRent}));
       },
       1},
      {"the table is deleted", [&] { ASSERT_APPLIED(table(kTable, tabular::Deleted{})); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(count(), step.flagged);
  }
}

// While a matter's inputs stand, its count comes from the memo: a row changed
// behind the events' back (here an extraction made unreadable) is not read.
TEST_F(FlaggedCitations, ACountIsWorkedOutAgainOnlyWhenItsInputsChange) {
  attach(20, kMatter, "The rent is five hundred pounds per month.");
  make_table();
  answer(20, kRent, cite(20, "ten years"));
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(memo(), std::vector<std::string>{kMatter.to_string() + "|1"});

  exec("UPDATE documents SET extraction_json = 'not json'");
  EXPECT_EQ(count(), 1u);
  answer(20, kTerm, cite(20, "five hundred pounds"));
  EXPECT_FALSE(count_flagged_citations(*pool_, kMatter)) << "worked out again: the text is read";
}

// Remembering waits for another writer only so long: with the database held
// throughout, the count is given and not kept; once free, it is kept.
TEST_F(FlaggedCitations, ACountIsKeptOnlyWhenTheDatabaseIsFree) {
  attach(20, kMatter, "text");
  make_table();
  answer(20, kRent, std::nullopt);
  exec("BEGIN IMMEDIATE");
  EXPECT_EQ(count_flagged_citations(*pool_, kMatter).value_or(0), 1u);
  exec("ROLLBACK");
  EXPECT_TRUE(memo().empty());

  // A writer that is done within the wait: the count is kept.
  exec("BEGIN IMMEDIATE");
  std::jthread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    exec("COMMIT");
  });
  EXPECT_EQ(count_flagged_citations(*pool_, kMatter).value_or(0), 1u);
  writer.join();
  EXPECT_EQ(memo(), std::vector<std::string>{kMatter.to_string() + "|1"});
}

// At launch, before the tables are rebuilt: the last session's rows stand for
// the log only when every table stream's events all counted themselves.
struct LaunchCase {
  const char* name;
  void (*after)(FlaggedCitations&);  // what the session did after its last count
  bool recalled;
};

class FlaggedCitationsAtLaunch : public FlaggedCitations,
                                 public ::testing::WithParamInterface<LaunchCase> {};

const LaunchCase kLaunchCases[] = {
    {"NothingSince", [](FlaggedCitations&) {}, true},
    {"ATableDeletedWhole",
     [](FlaggedCitations& t) {
       ASSERT_APPLIED(t.table(id(30), tabular::Created{t.kOther, "Gone"}));
       ASSERT_APPLIED(t.table(id(30), tabular::Deleted{}));
     },
     true},
    {"AnEventAppendedWithoutItsRows",  // a crash between the two
     [](FlaggedCitations& t) {
       t.append<tabular::TableEventCodec>(d::table_stream_id(t.kTable), tabular::Deleted{});
     },
     false},
    {"ARowUpdateThatFailed",
     [](FlaggedCitations& t) {
       t.exec("ALTER TABLE tabular_cells RENAME TO cells_away");
       EXPECT_FALSE(t.table(t.kTable, tabular::CellStarted{id(20), t.kTerm}));
       t.exec("ALTER TABLE cells_away RENAME TO tabular_cells");
     },
     false},
    {"ATableStreamWhoseCreationNeverReachedItsRow",
     [](FlaggedCitations& t) {
       t.append<tabular::TableEventCodec>(d::table_stream_id(id(31)),
                                          tabular::Created{t.kOther, "Lost"});
     },
     false},
    {"ATableRowTheLogDoesNotHold",
     [](FlaggedCitations& t) {
       t.exec("INSERT INTO tabular_tables VALUES ('" + id_text(32) + "', '" + t.kOther.to_string() +
              "', 'n', '2025-03-01T09:00:00+00:00', '2025-03-01T09:00:00+00:00', 0)");
       t.count();  // the memo then holds that matter's inputs too
     },
     false},
    {"TheMattersDocumentsChangedSinceItsCount",
     [](FlaggedCitations& t) { t.attach(23, t.kMatter, "new"); }, false},
};

TEST_P(FlaggedCitationsAtLaunch, TheMemoIsTakenOnlyWhenTheTablesAreTheLogs) {
  attach(20, kMatter, "The rent is five hundred pounds per month.");
  make_table();
  answer(20, kRent, cite(20, "ten years"));
  answer(20, kTerm, cite(20, "five hundred pounds"));
  ASSERT_EQ(count(), 1u);
  GetParam().after(*this);
  auto recalled = recall_flagged_citations(*pool_, *store_);
  ASSERT_TRUE(recalled) << recalled.error().message();
  ASSERT_EQ(recalled->has_value(), GetParam().recalled);
  if (GetParam().recalled) EXPECT_EQ(**recalled, (FlaggedCounts{{kMatter.to_string(), 1u}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FlaggedCitationsAtLaunch, ::testing::ValuesIn(kLaunchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The memo outlives the rebuild: the same log gives the same inputs, so the
// next launch recalls what this one worked out.
TEST_F(FlaggedCitations, TheNextLaunchRecallsWhatThisOneWorkedOut) {
  attach(20, kMatter, "The rent is five hundred pounds per month.");
  make_table();
  answer(20, kRent, cite(20, "ten years"));
  ASSERT_TRUE(rebuild_projections(*store_, *pool_));
  EXPECT_FALSE(recall_flagged_citations(*pool_, *store_).value().has_value())
      << "not yet worked out";
  EXPECT_EQ(count(), 1u);
  ASSERT_TRUE(rebuild_projections(*store_, *pool_));
  EXPECT_EQ(recall_flagged_citations(*pool_, *store_).value(),
            std::optional<FlaggedCounts>(FlaggedCounts{{kMatter.to_string(), 1u}}));
}

}  // namespace
}  // namespace pelr::readmodel::testing
