// The read queries over rows the live updates wrote: the records they give,
// their orders, and what they give for what is not there.

#include <gtest/gtest.h>

#include "readmodel/chat_queries.h"
#include "readmodel/document_queries.h"
#include "readmodel/draft_queries.h"
#include "readmodel/matter_queries.h"
#include "readmodel/table_queries.h"
#include "readmodel/workflow_queries.h"
#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

namespace matters = d::matters;
namespace documents = d::documents;
namespace chat = d::chat;
namespace workflows = d::workflows;
namespace tabular = d::tabular;
namespace drafting = d::drafting;
using d::GenerationState;

// Rows are written by applying events and read back through the pool, so a query test also depends
// on the event writers. Raw SQL is used where a state such as a tie in position has to be forced.
class Queries : public ReadModelTest {
 protected:
  // Call this just before the write whose recorded time is expected; calling it afterwards would
  // give the time of a later event. The parse result is dereferenced unchecked, so next_recorded()
  // has to give a strict RFC 3339 time.
  UtcTime recorded() const { return *UtcTime::parse_rfc3339_strict(next_recorded()); }

  template <class T>
  T found(Result<std::optional<T>> r) {
    // The streamed message is evaluated only when the check fails, so error() is not called on a
    // successful result.
    EXPECT_TRUE(r) << r.error().message();
    EXPECT_TRUE(r && *r) << "nothing found";
    // A failed query and a missing record both end in a default T after the failure is reported.
    // This avoids dereferencing an empty optional and lets the remaining checks run.
    return r && *r ? **r : T{};
  }
  template <class T>
  std::vector<T> listed(Result<std::vector<T>> r) {
    EXPECT_TRUE(r) << r.error().message();
    // The empty list returned on an error could satisfy a later check for emptiness, but the test
    // has already failed by then.
    return r ? *r : std::vector<T>{};
  }
};

TEST_F(Queries, MattersReadBackAsWrittenNewestFirst) {
  // The day is n % 3 + 1, so matter 1 opens on 2 March, matter 2 on 3 March and matter 3 on 1
  // March. Neither id order nor insertion order then matches newest first.
  for (int n : {1, 2, 3}) {
    ASSERT_APPLIED(matter(
        id(n), matters::MatterCreated{.id = id(n),
                                      .matter_number = "MAT-2025-00" + std::to_string(n),
                                      .title = "T",
                                      .client = "C",
                                      .governing_law = matters::Jurisdiction::kJersey,
                                      .jurisdictions = {matters::Jurisdiction::kJersey},
                                      .opened_on = at("2025-03-0" + std::to_string(n % 3 + 1) +
                                                      "T09:15:00.123456789Z")}));
  }
  // An empty folder is a value of its own and has to read back as an empty string, not as no
  // folder.
  ASSERT_APPLIED(matter(id(2), matters::DirectoryTrusted{"", {}}));
  ASSERT_APPLIED(matter(id(2), matters::Closed{}));

  Matter two = found(find_matter(*pool_, id(2)));
  // The nine fraction digits must come back intact. last_activity still equals opened_on because
  // neither the folder event nor the closing moves it.
  EXPECT_EQ(two, (Matter{.id = id(2),
                         .matter_number = "MAT-2025-002",
                         .title = "T",
                         .client = "C",
                         .governing_law = matters::Jurisdiction::kJersey,
                         .jurisdictions = {matters::Jurisdiction::kJersey},
                         .status = matters::MatterStatus::kClosed,
                         .opened_on = at("2025-03-03T09:15:00.123456789Z"),
                         .last_activity = at("2025-03-03T09:15:00.123456789Z"),
                         .trusted_root = ""}));

  std::vector<Uuid> order;
  for (const Matter& m : listed(list_matters(*pool_))) order.push_back(m.id);
  // Newest first puts 3 March before 2 March before 1 March. The closed matter 2 stays in the
  // list.
  EXPECT_EQ(order, (std::vector<Uuid>{id(2), id(1), id(3)}));

  ASSERT_APPLIED(matter(id(2), matters::Deleted{}));
  auto gone = find_matter(*pool_, id(2));
  // A missing matter is a successful result holding nothing, so the result is checked for an error
  // before its content is compared.
  ASSERT_TRUE(gone);
  EXPECT_EQ(*gone, std::nullopt);
}

TEST_F(Queries, DocumentsOfAMatterInAttachOrderThenById) {
  // This uses the OCR form with a clause number, an engine and a confidence, so reading it back
  // covers fields that a plain text outcome does not carry.
  documents::Extraction extraction{
      .page_count = 3,
      .outcome =
          documents::OcrOutcome{
              .paragraphs = {{.page = 2, .index = 0, .clause_number = "1.1", .text = "Term"}},
              .engine = "openai/gpt",
              .mean_confidence = 255},
      .extracted_at = at("2025-03-01T09:15:00.000000001Z")};
  auto attach = [&](int n, std::string_view time) {
    return document(documents::Attached{.document_id = id(n),
                                        .matter_id = id(1),
                                        .title = "Lease " + std::to_string(n),
                                        .kind = documents::DocumentKind::kPdf,
                                        .source_path = "d.pdf",
                                        .size_bytes = 0,
                                        .attached_at = at(time)});
  };
  ASSERT_APPLIED(attach(30, "2025-03-02T00:00:00Z"));
  // Stored times end in +00:00, and a plus sign sorts before a full stop, so the whole second
  // precedes this half-second even when compared as text. With a Z ending, text order would put
  // them the other way round.
  ASSERT_APPLIED(attach(20, "2025-03-01T00:00:00.5Z"));
  ASSERT_APPLIED(attach(22, "2025-03-01T00:00:00Z"));
  ASSERT_APPLIED(attach(21, "2025-03-01T00:00:00Z"));
  ASSERT_APPLIED(document(documents::Extracted{id(22), extraction, {}}));

  std::vector<Uuid> order;
  for (const Document& doc : listed(list_documents_by_matter(*pool_, id(1)))) {
    order.push_back(doc.id);
  }
  // Documents 21 and 22 share a time, so the id decides, although 22 was attached first. Document
  // 20 follows by half a second and 30 by a day.
  EXPECT_EQ(order, (std::vector<Uuid>{id(21), id(22), id(20), id(30)}));
  // An unknown matter gives an empty list and not an error.
  EXPECT_TRUE(listed(list_documents_by_matter(*pool_, id(9))).empty());

  Document doc = found(find_document(*pool_, id(22)));
  EXPECT_EQ(doc.extraction, extraction);
  EXPECT_EQ(doc.attached_at, at("2025-03-01T00:00:00Z"));
  EXPECT_EQ(found(find_document(*pool_, id(21))).extraction, std::nullopt);
  // The fallback is a real document, so a failed query would compare unequal to nullopt and fail
  // the check. Only a query that succeeds and finds nothing passes.
  EXPECT_EQ(find_document(*pool_, id(99)).value_or(doc), std::nullopt);
}

TEST_F(Queries, AThreadInTheOrderItsTurnsWereAppended) {
  chat::TurnAppended reply{.message_id = id(1),
                           .role = chat::ChatRole::kAssistant,
                           .content = "Reply",
                           .status = chat::TurnStatus::kFailed,
                           .provider = "gemini",
                           .model = std::nullopt,
                           .error = "stopped",
                           .created_at = at("2025-03-01T09:15:00.25Z")};
  // The question starts as a copy of the reply, so it keeps the same created_at and time cannot
  // decide the order of the thread.
  chat::TurnAppended question = reply;
  question.message_id = id(0);
  question.role = chat::ChatRole::kUser;
  question.status = chat::TurnStatus::kCompleted;
  question.provider = question.error = std::nullopt;
  // Ids that sort the other way round: only seq orders the thread.
  ASSERT_APPLIED(chat(id(50), reply));
  ASSERT_APPLIED(chat(id(50), question));

  auto thread = listed(list_chat_messages(*pool_, id(50)));
  ASSERT_EQ(thread.size(), 2u);
  // The matter id comes from the stream the turn was applied to, since the event has no such
  // field. The absent model and the error text must both survive, and a turn without citations
  // reads back with an empty list.
  EXPECT_EQ(thread[0], (chat::ChatMessage{.id = id(1),
                                          .matter_id = id(50),
                                          .role = chat::ChatRole::kAssistant,
                                          .content = "Reply",
                                          .status = chat::TurnStatus::kFailed,
                                          .provider = "gemini",
                                          .model = std::nullopt,
                                          .error = "stopped",
                                          .citations = {},
                                          .created_at = at("2025-03-01T09:15:00.25Z")}));
  // id(0) sorts before id(1), yet it comes second because it was appended second.
  EXPECT_EQ(thread[1].id, id(0));
  EXPECT_TRUE(listed(list_chat_messages(*pool_, id(51))).empty());
}

TEST_F(Queries, WorkflowsMostRecentlyChangedFirst) {
  const UtcTime created = recorded();
  ASSERT_APPLIED(workflow(id(1), workflows::Created{"A", "a"}));
  ASSERT_APPLIED(workflow(id(2), workflows::Created{"B", "b"}));
  const tabular::TabularColumn column{id(7), "n", "p", tabular::ColumnFormat::kCurrency};
  ASSERT_APPLIED(workflow(id(1), workflows::ColumnsSet{{column}}));
  // This is the time of the ColumnsSet event's successor, read after that change and before the
  // origin is recorded, and it is what updated_at must show.
  const UtcTime updated = recorded();
  ASSERT_APPLIED(workflow(id(1), workflows::OriginRecorded{workflows::Shipped{"v", "h"}}));

  EXPECT_EQ(found(find_workflow(*pool_, id(1))), (Workflow{.id = id(1),
                                                           .name = "A",
                                                           .body = "a",
                                                           .columns = {column},
                                                           .origin = workflows::Shipped{"v", "h"},
                                                           .created_at = created,
                                                           .updated_at = updated}));
  std::vector<Uuid> order;
  for (const Workflow& w : listed(list_workflows(*pool_))) order.push_back(w.id);
  // Workflow 1 was created first but changed last, so it comes before workflow 2. Sorting by
  // creation time would reverse them.
  EXPECT_EQ(order, (std::vector<Uuid>{id(1), id(2)}));
  // A default Workflow stands in for a failed query, so an error cannot pass as nothing found.
  EXPECT_EQ(find_workflow(*pool_, id(9)).value_or(Workflow{}), std::nullopt);
}

TEST_F(Queries, DraftsWithTheirSectionsAndContent) {
  const UtcTime created = recorded();
  ASSERT_APPLIED(draft(id(1), drafting::Created{id(9), "Lease"}));
  ASSERT_APPLIED(draft(id(1), drafting::SectionAdded{{id(12), "B", "b"}}));
  ASSERT_APPLIED(draft(id(1), drafting::SectionAdded{{id(11), "A", "a"}}));
  // Adding section C is the last event that moves updated_at. The drafted and failed events
  // further down change section content only, and the expected draft keeps this time.
  const UtcTime updated = recorded();
  ASSERT_APPLIED(draft(id(1), drafting::SectionAdded{{id(13), "C", "c"}}));
  // Section 11 was added second, and this gives it the same position as section 12. Without the
  // tie, insertion order would put 12 first.
  exec("UPDATE draft_sections SET position = 0 WHERE section_id = '" + id_text(11) + "'");
  ASSERT_APPLIED(draft(id(1), drafting::SectionDrafted{id(11), "text A"}));
  ASSERT_APPLIED(draft(id(1), drafting::SectionFailed{id(13), "no"}));
  // The draft has no section 99. Its content is still stored under the draft and must be loaded,
  // so callers of load_draft_with_sections have to expect content without a matching section.
  ASSERT_APPLIED(draft(id(1), drafting::SectionDrafted{id(99), "orphan"}));

  Draft expected{.id = id(1),
                 .matter_id = id(9),
                 .title = "Lease",
                 .brief = std::nullopt,
                 // Equal positions come by section id.
                 .sections = {{id(11), "A", "a"}, {id(12), "B", "b"}, {id(13), "C", "c"}},
                 .created_at = created,
                 .updated_at = updated};
  EXPECT_EQ(found(find_draft(*pool_, id(1))), expected);

  DraftWithContent loaded = found(load_draft_with_sections(*pool_, id(1)));
  EXPECT_EQ(loaded.draft, expected);
  // The order of the contents is not part of what is checked, so they are sorted before the
  // comparison.
  std::sort(
      loaded.contents.begin(), loaded.contents.end(),
      [](const SectionContent& a, const SectionContent& b) { return a.section_id < b.section_id; });
  // Section 12 was neither drafted nor failed, so it has no entry here and no pending placeholder
  // is made up for it. A drafted section carries text and no error, and a failed one the reverse.
  EXPECT_EQ(loaded.contents, (std::vector<SectionContent>{
                                 {id(11), GenerationState::kDone, "text A", std::nullopt},
                                 {id(13), GenerationState::kError, std::nullopt, "no"},
                                 {id(99), GenerationState::kDone, "orphan", std::nullopt}}));

  // A brief of blanks only reads back as no brief.
  ASSERT_APPLIED(draft(id(1), drafting::BriefSet{"  "}));
  EXPECT_EQ(found(find_draft(*pool_, id(1))).brief, std::nullopt);
  // Empty text placed straight in the column reads back as an empty string, so find_draft does not
  // itself turn empty text into an absent brief.
  exec("UPDATE drafts SET brief = ''");
  EXPECT_EQ(found(find_draft(*pool_, id(1))).brief, "");

  ASSERT_APPLIED(draft(id(2), drafting::Created{id(9), "Other"}));
  // Draft 2 was created after the last event of draft 1 and is listed first.
  EXPECT_EQ(listed(list_draft_ids_by_matter(*pool_, id(9))), (std::vector<Uuid>{id(2), id(1)}));
  DraftWithContent empty = found(load_draft_with_sections(*pool_, id(2)));
  // A draft without sections is still found, with two empty lists. A query that joined the
  // sections strictly would lose it.
  EXPECT_TRUE(empty.draft.sections.empty());
  EXPECT_TRUE(empty.contents.empty());
}

TEST_F(Queries, AbsentParentsRunNoFurtherStatement) {
  // Without the child tables a further statement would fail.
  exec("DROP TABLE draft_sections");
  exec("DROP TABLE draft_section_content");
  exec("DROP TABLE tabular_columns");
  exec("DROP TABLE tabular_cells");
  exec("DROP TABLE tabular_rows");
  // Any fallback value differs from nullopt, so a statement that hit a dropped table would fail
  // the check instead of looking like an absent draft.
  EXPECT_EQ(find_draft(*pool_, id(1)).value_or(Draft{}), std::nullopt);
  EXPECT_EQ(load_draft_with_sections(*pool_, id(1)).value_or(DraftWithContent{}), std::nullopt);
  EXPECT_EQ(find_table(*pool_, id(1)).value_or(tabular::TabularTable{}), std::nullopt);
  EXPECT_EQ(load_table_grid(*pool_, id(1)).value_or(tabular::TabularGrid{}), std::nullopt);
  auto tables = list_tables_by_matter(*pool_, id(1));
  // The result is dereferenced on the next line, so an error has to end the test here.
  ASSERT_TRUE(tables) << tables.error().message();
  EXPECT_TRUE(tables->empty());
}

TEST_F(Queries, TablesAndTheirGrids) {
  const UtcTime created = recorded();
  ASSERT_APPLIED(table(id(1), tabular::Created{id(9), "Leases"}));
  const tabular::TabularColumn term{id(10), "Term", "How long?", tabular::ColumnFormat::kDate};
  const tabular::TabularColumn rent{id(11), "Rent", "How much?", tabular::ColumnFormat::kCurrency};
  ASSERT_APPLIED(table(id(1), tabular::ColumnAdded{rent}));
  // Adding the second column is the last event that moves updated_at; the three cell events that
  // follow must leave it alone.
  const UtcTime updated = recorded();
  ASSERT_APPLIED(table(id(1), tabular::ColumnAdded{term}));
  // Rent was added first and is now moved behind Term, so the expected order can only come from
  // the position column. The direct update records no event and leaves updated_at unchanged.
  exec("UPDATE tabular_columns SET position = 5 WHERE column_id = '" + id_text(11) + "'");
  const d::citations::CitationRef citation{3, "[3]", std::nullopt, std::nullopt};
  // A document becomes a row of the grid through its first cell event, whether the cell was
  // extracted, failed or only started. The cells are written in the order 61, 60, 62, which
  // differs from the order expected below.
  ASSERT_APPLIED(table(id(1), tabular::CellExtracted{id(61), id(10), "5 years", citation}));
  ASSERT_APPLIED(table(id(1), tabular::CellFailed{id(60), id(11), "no"}));
  ASSERT_APPLIED(table(id(1), tabular::CellStarted{id(62), id(11)}));
  // Two rows first seen at the same time come by document id.
  exec(
      "UPDATE tabular_rows SET first_seen = '2025-01-01T00:00:00+00:00' WHERE row_document_id "
      "IN ('" +
      id_text(60) + "', '" + id_text(62) + "')");

  const tabular::TabularTable expected{.id = id(1),
                                       .matter_id = id(9),
                                       .name = "Leases",
                                       .columns = {term, rent},
                                       .created_at = created,
                                       .updated_at = updated};
  // Term comes first although Rent was added earlier, and neither the cells nor the direct updates
  // show in the table record.
  EXPECT_EQ(found(find_table(*pool_, id(1))), expected);
  tabular::TabularGrid grid = found(load_table_grid(*pool_, id(1)));
  EXPECT_EQ(grid.table, expected);
  // Rows 60 and 62 share the early time and are ordered by id. Row 61 keeps the later time of its
  // own event and comes last.
  EXPECT_EQ(grid.row_document_ids, (std::vector<Uuid>{id(60), id(62), id(61)}));
  // The cell order is left open, and each row has a single cell here, so sorting by document id
  // alone is enough.
  std::sort(grid.cells.begin(), grid.cells.end(),
            [](const auto& a, const auto& b) { return a.row_document_id < b.row_document_id; });
  // Three rows and two columns make six places, but only the three cells that had an event are
  // returned. A cell that has just started has neither value, citation nor error.
  EXPECT_EQ(grid.cells,
            (std::vector<tabular::TabularCell>{
                {id(60), id(11), GenerationState::kError, std::nullopt, std::nullopt, "no"},
                {id(61), id(10), GenerationState::kDone, "5 years", citation, std::nullopt},
                {id(62), id(11), GenerationState::kGenerating, std::nullopt, std::nullopt,
                 std::nullopt}}));

  // A second table of the matter, changed later, comes first; a table without
  // columns still has its grid.
  ASSERT_APPLIED(table(id(2), tabular::Created{id(9), "Empty"}));
  // Column 10 belongs to the first table, and this one has no columns at all. The cell and its row
  // must still be loaded, so the grid query may not drop cells whose column is missing.
  ASSERT_APPLIED(table(id(2), tabular::CellStarted{id(60), id(10)}));
  std::vector<Uuid> order;
  for (const auto& t : listed(list_tables_by_matter(*pool_, id(9)))) order.push_back(t.id);
  EXPECT_EQ(order, (std::vector<Uuid>{id(2), id(1)}));
  tabular::TabularGrid empty = found(load_table_grid(*pool_, id(2)));
  EXPECT_TRUE(empty.table.columns.empty());
  EXPECT_EQ(empty.cells.size(), 1u);
  EXPECT_EQ(empty.row_document_ids, std::vector<Uuid>{id(60)});
}

// pair_sections_with_content follows the order of the sections and leaves out those without
// finished text, so the result can be shorter than the section list and must not be matched to it
// by index.
TEST(PairSectionsWithContent, OneNodePerSectionWithDoneText) {
  using drafting::DraftSection;
  const std::vector<DraftSection> sections = {{id(1), "a", ""}, {id(2), "b", ""}, {id(3), "c", ""},
                                              {id(4), "d", ""}, {id(5), "e", ""}, {id(6), "f", ""}};
  // The content for section 2 stands before that of section 1, and section 1 has two finished
  // entries. Sections 3 and 6 have text but are not done, section 4 is done without text, section
  // 5 failed, and section 9 is not in the list.
  const std::vector<SectionContent> contents = {
      {id(9), GenerationState::kDone, "other draft", std::nullopt},
      {id(2), GenerationState::kDone, "", std::nullopt},
      {id(1), GenerationState::kDone, "first", std::nullopt},
      {id(1), GenerationState::kDone, "second", std::nullopt},
      {id(3), GenerationState::kGenerating, "x", std::nullopt},
      {id(4), GenerationState::kDone, std::nullopt, std::nullopt},
      {id(5), GenerationState::kError, std::nullopt, "e"},
      {id(6), GenerationState::kPending, "x", std::nullopt}};
  // Section 1 gives "first", since the earlier of its two entries is taken. Section 2 gives an
  // empty node, because empty text counts as text while absent text does not. Sections 3 to 6 give
  // nothing.
  EXPECT_EQ(pair_sections_with_content(sections, contents),
            (std::vector<drafting::OutlineNode>{{"first", {}}, {"", {}}}));
  // With either list empty there is nothing to pair, and the result is empty.
  EXPECT_TRUE(pair_sections_with_content(sections, {}).empty());
  EXPECT_TRUE(pair_sections_with_content({}, contents).empty());
}

}  // namespace
}  // namespace pelr::readmodel::testing
