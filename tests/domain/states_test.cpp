// The five aggregate states folded from whole event lists, and the codec and
// aggregate shapes the event store builds on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/aggregate.h"
#include "domain/chat/chat_event.h"
#include "domain/chat/scope_event.h"
#include "domain/documents/document_aggregate.h"
#include "domain/drafting/draft_aggregate.h"
#include "domain/event_test_support.h"
#include "domain/matters/matter_aggregate.h"
#include "domain/settings/settings_event.h"
#include "domain/tabular/table_aggregate.h"
#include "domain/workflows/workflow_aggregate.h"

namespace pelr::domain {
namespace {

using testing::at;
using testing::id;

// These are compile-time checks, so a codec that no longer fits the concept stops this file from
// building. The chat, scope and settings codecs are used nowhere else in this file: the tests
// below fold the five aggregates and reach just the codecs those name.
static_assert(EventCodec<chat::ChatEventCodec> && EventCodec<chat::ScopeEventCodec> &&
              EventCodec<settings::SettingsEventCodec>);
// fold_stored already requires Aggregate of its parameter. Asserting it here as well gives an
// error that names the aggregate, away from the calls that use it.
static_assert(Aggregate<matters::MatterAggregate> && Aggregate<documents::DocumentAggregate> &&
              Aggregate<tabular::TableAggregate> && Aggregate<drafting::DraftAggregate> &&
              Aggregate<workflows::WorkflowAggregate>);

// Each state folds from the events as they come back from their stored text,
// the way a rehydration sees them.
template <Aggregate A>
A fold_stored(const std::vector<typename A::Codec::Event>& events) {
  // The events are stored one by one in list order, because the folds below depend on that order.
  std::vector<typename A::Codec::Event> stored;
  for (const auto& e : events) {
    // The event goes to text and back before it is folded, so a field that the codec loses shows
    // up as a wrong state in the tests, not just as a codec failure.
    auto read = A::Codec::read(A::Codec::write(e));
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. The error is
    // read only when the check fails, as gtest evaluates the streamed part just then.
    EXPECT_TRUE(read) << read.error().message();
    // An event that did not read back has no value to take. It is skipped after the failure above
    // is recorded, and the rest are still folded.
    if (read) stored.push_back(*read);
  }
  return fold<A>(stored);
}

namespace m = matters;

// The creation time of 1 March 09:00 is earlier than the dated events in the matter test, so a
// time that moved can be told from one that stayed.
m::MatterCreated created_matter() {
  return {id(1),
          "MAT-2025-001",
          "Title",
          "Client",
          m::Jurisdiction::kIreland,
          {m::Jurisdiction::kIreland},
          at("2025-03-01T09:00:00Z")};
}

TEST(MatterState, FoldsStatusDetailsAndTheTrustedFolder) {
  using m::MatterStatus;
  // No events give the default-constructed aggregate, which is the state the other folds start
  // from.
  EXPECT_EQ(fold_stored<m::MatterAggregate>({}), m::MatterAggregate{});

  auto reopened =
      fold_stored<m::MatterAggregate>({created_matter(), m::Closed{at("2025-03-02T00:00:00Z")},
                                       m::Reopened{at("2025-03-03T00:00:00Z")}});
  ASSERT_TRUE(reopened.matter);
  EXPECT_EQ(reopened.matter->status, MatterStatus::kActive);
  // Closing on 2 March and reopening on 3 March change the status but not the last activity, which
  // stays at the creation time of 1 March 09:00.
  EXPECT_EQ(reopened.matter->last_activity, at("2025-03-01T09:00:00Z"));
  // A second close leaves the matter closed: the event sets the status and does not toggle it.
  EXPECT_EQ(
      fold_stored<m::MatterAggregate>({created_matter(), m::Closed{}, m::Closed{}}).matter->status,
      MatterStatus::kClosed);

  // The edit comes after a close to show that it replaces the details and moves the last activity
  // to 1 April, while the status, the number and the creation time stay as they were.
  auto edited = fold_stored<m::MatterAggregate>(
      {created_matter(), m::Closed{},
       m::DetailsEdited{"New",
                        "Other",
                        m::Jurisdiction::kJersey,
                        {m::Jurisdiction::kJersey, m::Jurisdiction::kGuernsey},
                        at("2025-04-01T00:00:00Z")}});
  // The whole record is compared, so a field that an edit changes by mistake fails here even if
  // nobody thought to check it.
  EXPECT_EQ(edited.matter, (m::MatterRecord{id(1),
                                            "MAT-2025-001",
                                            "New",
                                            "Other",
                                            m::Jurisdiction::kJersey,
                                            {m::Jurisdiction::kJersey, m::Jurisdiction::kGuernsey},
                                            MatterStatus::kClosed,
                                            at("2025-03-01T09:00:00Z"),
                                            at("2025-04-01T00:00:00Z")}));

  // The trusted folder outlives a deletion and is set on an absent matter too.
  auto deleted =
      fold_stored<m::MatterAggregate>({m::DirectoryTrusted{"/first", {}}, created_matter(),
                                       m::DirectoryTrusted{"/second", {}}, m::Deleted{}});
  // Deletion drops the matter record alone. The folder is held beside the record in the aggregate,
  // and the later of the two, "/second", is the one left.
  EXPECT_FALSE(deleted.matter);
  EXPECT_EQ(deleted.trusted_directory, "/second");
  // Events other than creation leave an absent matter absent.
  auto absent = fold_stored<m::MatterAggregate>(
      {m::Closed{}, m::Reopened{}, m::DetailsEdited{"t", "c", m::Jurisdiction::kIndia, {}, {}}});
  EXPECT_FALSE(absent.matter);
  // A second creation replaces the record whole.
  auto recreated = fold_stored<m::MatterAggregate>(
      {created_matter(), m::Closed{},
       m::MatterCreated{id(2), "N", "T2", "C2", m::Jurisdiction::kIndia, {}, {}}});
  // The new id(2) comes from the second creation, and the close recorded before it has no effect
  // on the new record, which starts active.
  EXPECT_EQ(recreated.matter->id, id(2));
  EXPECT_EQ(recreated.matter->status, MatterStatus::kActive);
}

namespace d = documents;

// The document's own id comes first, id(2), and the extraction and detachment events below carry
// the same one.
d::Attached attached() {
  return {
      id(2), id(1), "Lease", d::DocumentKind::kPdf, "lease.pdf", 10, at("2025-03-01T00:00:00Z")};
}
// The outcome is a failure whose reason is the one part that varies, so a test can tell by "a" or
// "b" which extraction the state holds.
d::Extracted extracted(std::string reason) {
  return {id(2), {0, d::FailedOutcome{std::move(reason)}, at("2025-03-01T00:01:00Z")}, {}};
}

TEST(DocumentState, FoldsAttachmentExtractionAndDetachment) {
  // Two extractions in a row: the later one replaces the earlier, so the state holds "b" and no
  // trace of "a".
  auto twice = fold_stored<d::DocumentAggregate>({attached(), extracted("a"), extracted("b")});
  ASSERT_TRUE(twice.document);
  EXPECT_EQ(twice.document->extraction, extracted("b").extraction);
  EXPECT_FALSE(twice.detached);

  // Detaching removes the record and raises the flag, which attaching and extracting leave false.
  auto gone = fold_stored<d::DocumentAggregate>({attached(), d::Detached{id(2), {}}});
  EXPECT_FALSE(gone.document);
  EXPECT_TRUE(gone.detached);

  // Attaching again builds a fresh record, so extraction "a" from before the detachment must not
  // come back with it.
  auto back = fold_stored<d::DocumentAggregate>(
      {attached(), extracted("a"), d::Detached{id(2), {}}, attached()});
  ASSERT_TRUE(back.document);
  EXPECT_FALSE(back.document->extraction);
  // The flag stays up after the document returns. It says that a detachment has happened, not that
  // the document is absent now, so presence has to be read from the document itself.
  EXPECT_TRUE(back.detached);

  // An extraction that arrives after the detachment has no record to go into and must not create
  // one.
  auto late = fold_stored<d::DocumentAggregate>({d::Detached{id(2), {}}, extracted("a")});
  EXPECT_FALSE(late.document);
  // The event's document id is not compared.
  auto other = fold_stored<d::DocumentAggregate>(
      {attached(), d::Extracted{id(9), extracted("x").extraction, {}}});
  // The event names id(9), yet its result lands on the attached id(2). Whoever supplies the events
  // has to route them to the right document.
  EXPECT_EQ(other.document->extraction, extracted("x").extraction);
}

namespace t = tabular;

// The id and the name both follow from n: column(10) has id(10) and the name "c10". The tests can
// therefore rebuild the column they expect and remove it by its id.
t::ColumnAdded column(int n) {
  return {{id(n), "c" + std::to_string(n), "p", t::ColumnFormat::kText}};
}

TEST(TableState, FoldsColumnsAndCells) {
  const citations::CitationRef cite{1, "[1]", id(3), "span"};
  // Before the removal there are three cells: (3, 10) done, (3, 11) failed and (4, 11) generating.
  // Removing column 11 takes both of its cells, whatever their state, and leaves the one in column
  // 10.
  auto table = fold_stored<t::TableAggregate>({
      t::Created{id(1), "Leases"},
      column(10),
      column(11),
      column(12),
      t::CellExtracted{id(3), id(10), "yes", cite},
      t::CellFailed{id(3), id(11), "oops"},
      t::CellStarted{id(4), id(11)},
      t::ColumnRemoved{id(11)},
  });
  EXPECT_TRUE(table.exists);
  EXPECT_EQ(table.matter_id, id(1));
  // The remaining columns keep the order in which they were added.
  EXPECT_EQ(table.columns, (std::vector<t::TabularColumn>{column(10).column, column(12).column}));
  // The key holds the two ids in the order the cell events carry them, with the column second. The
  // removal of id(11) matches on that second id.
  EXPECT_EQ(table.cells, (std::map<t::CellKey, t::Cell>{
                             {{id(3), id(10)}, {GenerationState::kDone, "yes", cite, std::nullopt}},
                         }));

  // Starting a cell again discards the earlier answer "yes" and its citation, so the result equals
  // a cell with nothing but the generating state.
  auto restarted = fold_stored<t::TableAggregate>(
      {t::CellExtracted{id(3), id(10), "yes", cite}, t::CellStarted{id(3), id(10)}});
  EXPECT_EQ(restarted.cells.at({id(3), id(10)}), t::Cell{GenerationState::kGenerating});
  EXPECT_FALSE(restarted.exists);  // cells are kept whether or not the table exists

  // A failure needs no start before it: it creates the cell, with the message in the last field
  // and neither text nor citation.
  auto failed = fold_stored<t::TableAggregate>({t::CellFailed{id(3), id(10), "e"}});
  EXPECT_EQ(failed.cells.at({id(3), id(10)}),
            (t::Cell{GenerationState::kError, std::nullopt, std::nullopt, "e"}));

  // Deletion empties the columns and cells and clears exists, but the name and the matter id
  // remain readable on the state.
  auto deleted = fold_stored<t::TableAggregate>({t::Created{id(1), "Leases"}, column(10),
                                                 t::CellStarted{id(3), id(10)},
                                                 t::Deleted{at("2025-03-01T00:00:00Z")}});
  EXPECT_FALSE(deleted.exists);
  EXPECT_TRUE(deleted.columns.empty());
  EXPECT_TRUE(deleted.cells.empty());
  EXPECT_EQ(deleted.name, "Leases");
  EXPECT_EQ(deleted.matter_id, id(1));

  // A repeated column id is appended again and removed together.
  auto repeated = fold_stored<t::TableAggregate>({column(10), column(10), column(12)});
  // Nothing merges equal ids, so columns 10, 10 and 12 count as three.
  EXPECT_EQ(repeated.columns.size(), 3u);
  // The event is applied straight to the folded state, without the trip through text. One removal
  // takes both copies of id(10).
  repeated.apply(t::ColumnRemoved{id(10)});
  EXPECT_EQ(repeated.columns, (std::vector<t::TabularColumn>{column(12).column}));
}

namespace dr = drafting;

// As with column(), the id and title follow from n: section(6) has id(6), the title "s6" and the
// brief "b".
dr::SectionAdded section(int n) {
  return {{id(n), "s" + std::to_string(n), "b"}};
}

TEST(DraftState, FoldsBriefSectionsAndGeneration) {
  // Blank covers more than ASCII white space: the last case is an ideographic space and a tab.
  // Setting "old" first proves that a blank brief clears an existing one.
  for (const std::string blank : {"", "   \n", "\u3000\t"}) {
    auto draft = fold_stored<dr::DraftAggregate>({dr::BriefSet{"old"}, dr::BriefSet{blank}});
    EXPECT_FALSE(draft.brief) << blank;
  }
  // A brief with any visible text is kept exactly, outer spaces included. The fold does not trim,
  // so the trimmed brief that the draft commands show is produced elsewhere.
  EXPECT_EQ(fold_stored<dr::DraftAggregate>({dr::BriefSet{"  Share purchase  "}}).brief,
            "  Share purchase  ");
  EXPECT_EQ(fold_stored<dr::DraftAggregate>({dr::BriefSet{" x "}}).brief, " x ");

  // The section runs through start and draft before the edit, so there is a finished text for the
  // edit to throw away.
  auto edited = fold_stored<dr::DraftAggregate>(
      {dr::Created{id(1), "SPA"}, section(6), dr::SectionStarted{id(6)},
       dr::SectionDrafted{id(6), "text"}, dr::SectionEdited{id(6), "New", "brief"}});
  EXPECT_TRUE(edited.exists);
  // The edit replaces the title and brief in place and keeps the section's id.
  EXPECT_EQ(edited.sections, (std::vector<dr::DraftSection>{{id(6), "New", "brief"}}));
  EXPECT_TRUE(edited.generation.empty());  // pending again, without text

  // The middle section goes together with its generation entry, and sections 6 and 8 keep their
  // order. An entry left behind would belong to no section.
  auto removed =
      fold_stored<dr::DraftAggregate>({section(6), section(7), section(8),
                                       dr::SectionDrafted{id(7), "t"}, dr::SectionRemoved{id(7)}});
  EXPECT_EQ(removed.sections,
            (std::vector<dr::DraftSection>{section(6).section, section(8).section}));
  EXPECT_TRUE(removed.generation.empty());

  auto failed = fold_stored<dr::DraftAggregate>(
      {section(6), dr::SectionDrafted{id(6), "t"}, dr::SectionFailed{id(6), "e"}});
  // The failure replaces the whole entry: the text "t" drafted before it is gone and only the
  // message "e" remains.
  EXPECT_EQ(failed.generation.at(id(6)),
            (dr::SectionGeneration{GenerationState::kError, std::nullopt, "e"}));
  // Starting again clears the error message in the same way, which leaves just the generating
  // state.
  failed.apply(dr::SectionStarted{id(6)});
  EXPECT_EQ(failed.generation.at(id(6)), dr::SectionGeneration{GenerationState::kGenerating});

  // Generation events set the entry of an id that no section has.
  auto orphan = fold_stored<dr::DraftAggregate>(
      {dr::SectionTextEdited{id(9), "mine", at("2025-03-01T00:00:00Z")}});
  // Text written by hand counts as done at once, with no start or draft event before it.
  EXPECT_EQ(orphan.generation.at(id(9)),
            (dr::SectionGeneration{GenerationState::kDone, "mine", std::nullopt}));

  // Editing an unknown id changes no section but still drops its entry.
  auto unknown = fold_stored<dr::DraftAggregate>(
      {section(6), dr::SectionDrafted{id(9), "t"}, dr::SectionEdited{id(9), "x", "y"}});
  EXPECT_EQ(unknown.sections, (std::vector<dr::DraftSection>{section(6).section}));
  EXPECT_TRUE(unknown.generation.empty());

  // Only the first section with a repeated id is edited.
  auto twice =
      fold_stored<dr::DraftAggregate>({section(6), section(6), dr::SectionEdited{id(6), "x", "y"}});
  EXPECT_EQ(twice.sections, (std::vector<dr::DraftSection>{{id(6), "x", "y"}, section(6).section}));

  // Deletion clears the sections, the generation entries and exists, while the matter id, title
  // and brief stay on the state.
  auto deleted = fold_stored<dr::DraftAggregate>({dr::Created{id(1), "SPA"}, dr::BriefSet{"b"},
                                                  section(6), dr::SectionDrafted{id(6), "t"},
                                                  dr::Deleted{at("2025-03-01T00:00:00Z")}});
  EXPECT_FALSE(deleted.exists);
  EXPECT_TRUE(deleted.sections.empty());
  EXPECT_TRUE(deleted.generation.empty());
  EXPECT_EQ(deleted.matter_id, id(1));
  EXPECT_EQ(deleted.title, "SPA");
  EXPECT_EQ(deleted.brief, "b");
}

namespace w = workflows;

TEST(WorkflowState, FoldsContentAndOrigin) {
  const w::Shipped shipped{"2025.1", "hash"};
  // The columns come from the table test's helper, since a workflow holds the same column type as
  // a table.
  const std::vector<t::TabularColumn> columns = {column(10).column, column(11).column};
  EXPECT_EQ(fold_stored<w::WorkflowAggregate>({}), w::WorkflowAggregate{});

  // Renaming after the origin was recorded turns a shipped workflow into an authored one.
  auto renamed = fold_stored<w::WorkflowAggregate>(
      {w::Created{"n", "b"}, w::OriginRecorded{shipped}, w::Renamed{"m"}});
  EXPECT_EQ(renamed.origin, w::PlaybookOrigin{w::Authored{}});
  EXPECT_EQ(renamed.name, "m");

  // The same events in the other order keep the shipped origin. OriginRecorded therefore has to
  // follow the content events it belongs to, or they will overwrite it.
  auto recorded = fold_stored<w::WorkflowAggregate>(
      {w::Created{"n", "b"}, w::Renamed{"m"}, w::OriginRecorded{shipped}});
  EXPECT_EQ(recorded.origin, w::PlaybookOrigin{shipped});

  // Each change is folded by itself, so both the body and the columns are shown to reset the
  // origin without help from the other. No creation precedes them, and none is needed.
  for (const w::WorkflowEvent& change :
       std::vector<w::WorkflowEvent>{w::BodyEdited{"c"}, w::ColumnsSet{columns}}) {
    auto state = fold_stored<w::WorkflowAggregate>({w::OriginRecorded{shipped}, change});
    EXPECT_EQ(state.origin, w::PlaybookOrigin{w::Authored{}});
  }

  // Deletion only raises the second flag. Name, body, columns and origin all stay, unlike a
  // deleted matter, whose record is dropped.
  auto deleted = fold_stored<w::WorkflowAggregate>(
      {w::Created{"n", "b"}, w::ColumnsSet{columns}, w::OriginRecorded{shipped}, w::Deleted{}});
  EXPECT_EQ(deleted, (w::WorkflowAggregate{true, true, "n", "b", columns, shipped}));

  // A new creation resets columns and origin, and undeletes.
  auto again = fold_stored<w::WorkflowAggregate>(
      {w::ColumnsSet{columns}, w::OriginRecorded{shipped}, w::Deleted{}, w::Created{"x", "y"}});
  EXPECT_EQ(again, (w::WorkflowAggregate{true, false, "x", "y", {}, w::Authored{}}));
}

}  // namespace
}  // namespace pelr::domain
