// The rebuild: every read table emptied and refilled from the event log, equal
// to what the live row updates wrote, and stopped by the first error.

#include "readmodel/rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "domain/chat/scope_event.h"
#include "domain/settings/settings_event.h"
#include "readmodel/errors.h"
#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

namespace matters = d::matters;
namespace documents = d::documents;
namespace chat = d::chat;
namespace workflows = d::workflows;
namespace tabular = d::tabular;
namespace drafting = d::drafting;

// Tests here compare read tables with the log in two ways. matter(), chat() and the like append
// and also write the live row, so dump() before a rebuild can be compared with dump() after it;
// append() alone writes no row, so what then appears came from the rebuild. exec() plants rows in
// the read tables that the log does not hold, and exec_events() edits stored events without going
// through the store.
class Rebuild : public ReadModelTest {
 protected:
  Result<std::uint64_t> rebuild() { return rebuild_projections(*store_, *pool_); }

  // A connection to the event database, to damage stored rows.
  base::sqlite::Connection& events_db() {
    // Opened on first use and kept for the rest of the test. It is a second connection beside the
    // store's own, so what is written here passes none of the store's version or encoding steps.
    if (!events_db_) {
      auto connection = base::sqlite::Connection::open(dir_.file("pellarion-events.sqlite3"), {});
      EXPECT_TRUE(connection) << connection.error().message();
      events_db_ = std::make_unique<base::sqlite::Connection>(std::move(*connection));
    }
    return *events_db_;
  }
  void exec_events(std::string_view sql) {
    auto done = events_db().execute(sql);
    ASSERT_TRUE(done) << done.error().message() << "\n" << sql;
  }

  // The event carries the same id that callers use for the stream: n = 1 gives id(1) and the
  // number MAT-2025-001. The half second in opened_on puts a fractional time through the stored
  // form.
  matters::MatterCreated created_matter(int n) {
    return {.id = id(n),
            .matter_number = "MAT-2025-00" + std::to_string(n),
            .title = "Matter " + std::to_string(n),
            .client = "Client",
            .governing_law = matters::Jurisdiction::kSingapore,
            .jurisdictions = {matters::Jurisdiction::kSingapore},
            .opened_on = at("2025-02-01T08:00:00.5Z")};
  }
  // Turns share one created_at, so their order in a thread can be told only from the stream
  // version kept as seq. A provider is set for assistant turns alone, which gives the chat rows
  // both a filled and a NULL provider.
  chat::TurnAppended turn(int n, chat::ChatRole role = chat::ChatRole::kUser) {
    return {.message_id = id(n),
            .role = role,
            .content = "turn " + std::to_string(n),
            .status = chat::TurnStatus::kCompleted,
            .provider = role == chat::ChatRole::kAssistant ? std::optional<std::string>("openai")
                                                           : std::nullopt,
            .model = std::nullopt,
            .error = std::nullopt,
            .created_at = at("2025-02-01T08:00:00Z")};
  }
  // The matter is named in the event and not in the stream id, which document() builds from
  // document_id. Size and path follow from n: document 30 has 1030 bytes and the path doc30.pdf.
  documents::Attached attached(int n, int matter) {
    return {.document_id = id(n),
            .matter_id = id(matter),
            .title = "Doc " + std::to_string(n),
            .kind = documents::DocumentKind::kPdf,
            .source_path = "doc" + std::to_string(n) + ".pdf",
            .size_bytes = 1000u + static_cast<unsigned>(n),
            .attached_at = at("2025-02-02T08:00:00Z")};
  }

  // Every kind of event of every group, through the store and the live row
  // updates; the number of events appended to the replayed streams.
  std::uint64_t seed_every_kind() {
    // Counts the calls of ok(), one per event, and so must equal what rebuild() returns. By group
    // that is 14 + 3 for matters and chat, 5 for documents, 8 for workflows, 19 for tables and 23
    // for drafts: 72. An event added below without ok() breaks that equality if its stream is
    // replayed.
    std::uint64_t n = 0;
    auto ok = [&n](Result<void> r) {
      EXPECT_TRUE(r) << r.error().message();
      ++n;
    };
    // Both matters get the same seven events, then matter 2 and its thread are deleted. One
    // matter's rows must survive a replay while the other's, written by the same kinds of event,
    // must be gone.
    for (int m : {1, 2}) {
      ok(matter(id(m), created_matter(m)));
      ok(matter(id(m), matters::DirectoryTrusted{"/srv/" + std::to_string(m), {}}));
      ok(matter(id(m), matters::DetailsEdited{.title = "Edited",
                                              .client = "C",
                                              .governing_law = matters::Jurisdiction::kIndia,
                                              .jurisdictions = {matters::Jurisdiction::kIndia},
                                              .edited_at = at("2025-02-03T00:00:00Z")}));
      ok(matter(id(m), matters::Closed{}));
      ok(matter(id(m), matters::Reopened{}));
      ok(chat(id(m), turn(100 + m)));
      ok(chat(id(m), turn(110 + m, chat::ChatRole::kAssistant)));
    }
    ok(matter(id(2), matters::Deleted{}));
    ok(chat(id(2), chat::ThreadDeleted{}));
    ok(chat(id(1), turn(120)));

    // Document 32 belongs to the matter already deleted above and is itself detached below, so
    // documents 30 and 31 are the ones left attached. Document 30 also gets an extraction, 31
    // none.
    ok(document(attached(30, 1)));
    ok(document(attached(31, 1)));
    ok(document(attached(32, 2)));
    ok(document(documents::Extracted{
        id(30),
        {.page_count = 1, .outcome = documents::NoTextLayerOutcome{}, .extracted_at = {}},
        {}}));
    ok(document(documents::Detached{id(32), {}}));

    ok(workflow(id(40), workflows::Created{"W", "B"}));
    ok(workflow(id(40), workflows::ColumnsSet{{{id(41), "n", "p", tabular::ColumnFormat::kDate}}}));
    ok(workflow(id(40), workflows::OriginRecorded{workflows::Shipped{"1", "h"}}));
    ok(workflow(id(42), workflows::Created{"W2", "B2"}));
    ok(workflow(id(42), workflows::Renamed{"W3"}));
    ok(workflow(id(42), workflows::BodyEdited{"B3"}));
    ok(workflow(id(43), workflows::Created{"gone", ""}));
    ok(workflow(id(43), workflows::Deleted{}));

    // Two tables with equal histories, of which 51 is deleted at the end. In each, column 61 is
    // added and removed, cell (30, 60) is started and extracted, and cell (31, 62) is started and
    // fails. Table 50 therefore leaves two cells, the number the first test expects.
    for (int t : {50, 51}) {
      ok(table(id(t), tabular::Created{id(1), "T"}));
      for (int c : {60, 61, 62}) {
        ok(table(id(t), tabular::ColumnAdded{{id(c), "c", "p", tabular::ColumnFormat::kCurrency}}));
      }
      ok(table(id(t), tabular::ColumnRemoved{id(61)}));
      ok(table(id(t), tabular::CellStarted{id(30), id(60)}));
      ok(table(id(t), tabular::CellExtracted{id(30), id(60), "v",
                                             d::citations::CitationRef{2, "[2]", id(30), "q"}}));
      ok(table(id(t), tabular::CellStarted{id(31), id(62)}));
      ok(table(id(t), tabular::CellFailed{id(31), id(62), "e"}));
    }
    ok(table(id(51), tabular::Deleted{}));

    // Draft 71 repeats draft 70 and is then deleted. Section 81 is removed again, and the failure
    // names section 83, which no SectionAdded made, so live update and replay must treat an
    // unknown section alike.
    for (int r : {70, 71}) {
      ok(draft(id(r), drafting::Created{id(1), "D"}));
      ok(draft(id(r), drafting::BriefSet{" brief "}));
      for (int s : {80, 81, 82}) ok(draft(id(r), drafting::SectionAdded{{id(s), "t", "b"}}));
      ok(draft(id(r), drafting::SectionRemoved{id(81)}));
      ok(draft(id(r), drafting::SectionEdited{id(80), "t2", "b2"}));
      ok(draft(id(r), drafting::SectionStarted{id(80)}));
      ok(draft(id(r), drafting::SectionDrafted{id(80), "text"}));
      ok(draft(id(r), drafting::SectionTextEdited{id(82), "mine", {}}));
      ok(draft(id(r), drafting::SectionFailed{id(83), "e"}));
    }
    ok(draft(id(71), drafting::Deleted{}));

    // Streams without read rows.
    append<chat::ScopeEventCodec>(d::scope_stream_id(id(1)), chat::ScopeChanged{{id(30)}});
    // Appended without ok(): the store now holds 74 events, but the scope and settings streams
    // belong to no replayed group, so the count returned stays 72.
    append<d::settings::SettingsEventCodec>(
        std::string(d::kSettingsStreamId),
        d::settings::CorpusModeChanged{d::settings::CorpusMode::kNone});
    return n;
  }

  // A matters row that no event of the log writes.
  void add_stale_matter_row() {
    // Enum columns hold JSON text, hence the double quotes inside the SQL strings. The id 'm'
    // cannot collide with a seeded row, whose ids are UUIDs. As the row is missing from the log,
    // its presence after a run shows that the matters group was not rebuilt.
    exec(R"(INSERT INTO matters VALUES ('m', 'n', 't', 'c', '"IN"', '[]', '"active"', 'o', 'l', )"
         "NULL)");
  }

  // A member of the derived class, so it is destroyed before the base's dir_ and the connection is
  // closed before the scratch folder goes.
  std::unique_ptr<base::sqlite::Connection> events_db_;
};

// The live rows are the reference: the snapshot is taken before the tables are damaged, and the
// rebuild must reach it from the log alone.
TEST_F(Rebuild, RefillsEveryTableAsTheLiveUpdatesLeftIt) {
  const std::uint64_t appended = seed_every_kind();
  const auto live = dump();
  // These two sizes guard the comparison below: were the seeding to write nothing, two empty dumps
  // would be equal as well. Matter 2 and table 51 are deleted, which leaves one matter and the two
  // cells of table 50.
  EXPECT_EQ(live.at("matters").size(), 1u);
  EXPECT_EQ(live.at("tabular_cells").size(), 2u);

  // Rows the log does not hold, and a layout that is out of date, go away.
  exec(
      "INSERT INTO chat_messages VALUES ('x', 'y', '\"user\"', '', '\"completed\"', NULL, NULL, "
      "NULL, '[]', 't', 9)");
  // The replacement has two columns, so refilling it as it stands could not give the rows of the
  // snapshot. Equality below thus also proves that the table was made anew with its current
  // layout.
  exec("DROP TABLE tabular_rows");
  exec("CREATE TABLE tabular_rows (table_id TEXT, row_document_id TEXT)");

  Result<std::uint64_t> applied = rebuild();
  ASSERT_TRUE(applied) << applied.error().message();
  EXPECT_EQ(*applied, appended);
  EXPECT_EQ(dump(), live);

  // A second run over the same log gives the same again.
  EXPECT_EQ(rebuild().value_or(0), appended);
  EXPECT_EQ(dump(), live);
}

// The rebuild must empty tables even when it has nothing to put in them, first with no events at
// all and then with streams that no group replays.
TEST_F(Rebuild, LogsWithoutReplayedStreamsGiveEmptyTables) {
  add_stale_matter_row();
  exec("DROP TABLE drafts");
  // The fallback is 99 because 0 is the expected answer: with value_or(0) a failed run would pass.
  // The loop after it also needs the dropped drafts table back, since rows() reports a query that
  // cannot be prepared.
  EXPECT_EQ(rebuild().value_or(99), 0u);
  for (const auto& [table, all] : dump()) EXPECT_TRUE(all.empty()) << table;

  append<chat::ScopeEventCodec>(d::scope_stream_id(id(1)), chat::ScopeChanged{{}});
  append<d::settings::SettingsEventCodec>(
      std::string(d::kSettingsStreamId),
      d::settings::CorpusModeChanged{d::settings::CorpusMode::kBringYourOwn});
  EXPECT_EQ(rebuild().value_or(99), 0u);
  for (const auto& [table, all] : dump()) EXPECT_TRUE(all.empty()) << table;
}

// The events are appended without live updates, so the rows checked at the end come from the
// replay. Versions count from 0 within a stream: turns 10 to 12 take 0 to 2, the deletion takes 3
// and turn 13 takes 4. The deletion removes the rows before it but does not restart the numbering.
TEST_F(Rebuild, CountsEveryEventAndKeepsStreamVersionsAsSeq) {
  append<matters::MatterEventCodec>(d::matter_stream_id(id(1)), created_matter(1));
  append<matters::MatterEventCodec>(d::matter_stream_id(id(1)),
                                    matters::DirectoryTrusted{"/srv/m", {}});
  append<matters::MatterEventCodec>(d::matter_stream_id(id(1)), matters::Closed{});
  for (int t : {10, 11, 12}) append<chat::ChatEventCodec>(d::chat_stream_id(id(1)), turn(t));
  append<chat::ChatEventCodec>(d::chat_stream_id(id(1)), chat::ThreadDeleted{});
  append<chat::ChatEventCodec>(d::chat_stream_id(id(1)), turn(13));
  // A gap in the versions of a second thread: each row keeps its own version.
  append<chat::ChatEventCodec>(d::chat_stream_id(id(2)), turn(20));
  append<chat::ChatEventCodec>(d::chat_stream_id(id(2)), turn(21));
  // Moves turn 21 from version 1 to 7. A replay that numbered rows by counting would give it seq
  // 1; the expected 7 shows that the stored version is used.
  exec_events("UPDATE pellarion_events SET version = 7 WHERE stream_id = '" +
              d::chat_stream_id(id(2)) + "' AND version = 1");

  // Three matter events, five of the first thread and two of the second. ThreadDeleted counts too,
  // though it leaves no row.
  EXPECT_EQ(rebuild().value_or(0), 10u);
  // The root comes from the second event and the status from the third, so the whole stream was
  // applied. value() also requires that there is just one matter. The quotes around closed are
  // part of the stored JSON text.
  EXPECT_EQ(value("SELECT trusted_root || ' ' || status FROM matters"), "/srv/m \"closed\"");
  EXPECT_EQ(rows("SELECT id, seq FROM chat_messages ORDER BY matter_id, seq"),
            (std::vector<std::string>{id_text(13) + "|4", id_text(20) + "|0", id_text(21) + "|7"}));
}

// The ids differ from valid ones in letter case alone. They are still picked up as belonging to
// their group, and the exact check then refuses them instead of skipping the stream silently.
TEST_F(Rebuild, StreamIdsMustBeginWithTheirPrefixExactly) {
  struct Case {
    std::string stream;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"Matter-" + id_text(1), "not a matter stream id: Matter-" + id_text(1)},
      {"CHAT-" + id_text(1), "not a chat stream id: CHAT-" + id_text(1)},
      {"Workflow-" + id_text(1), "not a workflow stream id: Workflow-" + id_text(1)},
      {"Table-" + id_text(1), "not a table stream id: Table-" + id_text(1)},
      {"Draft-" + id_text(1), "not a draft stream id: Draft-" + id_text(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream);
    // Both tables are cleared between cases because a faulty stream left behind would stop the
    // next run first: a remaining "Matter-" id ends the matters group before the chat ids are
    // looked at.
    exec_events("DELETE FROM pellarion_events");
    exec_events("DELETE FROM pellarion_streams");
    // The event's kind does not matter: the id is refused before the stream is read.
    append<matters::MatterEventCodec>(c.stream, matters::Closed{});
    Result<std::uint64_t> applied = rebuild();
    EXPECT_EQ(error_of(applied), c.error);
    // The test for failure comes first so that error() is not asked of a successful result.
    EXPECT_TRUE(!applied && applied.error().is(ReadModelError::kNotAStreamId));
  }
}

TEST_F(Rebuild, TheFirstErrorEndsTheRunAndOnlyTheGroupsBeforeItAreRebuilt) {
  // Two snapshots are kept: live holds what the log says, before adds the planted rows. Groups
  // ahead of the fault must equal live, and the faulty group and those after it must equal before.
  seed_every_kind();
  const auto live = dump();
  // Rows of the tabular and draft groups that the log does not hold.
  exec("INSERT INTO tabular_rows VALUES ('t', 'd', 'f')");
  exec("INSERT INTO drafts VALUES ('r', 'm', 't', NULL, 'c', 'u')");
  add_stale_matter_row();
  const auto before = dump();
  // A table stream whose id is no UUID, listed after every valid one.
  append<tabular::TableEventCodec>("table-xyz", tabular::Created{id(1), "bad"});

  Result<std::uint64_t> applied = rebuild();
  ASSERT_FALSE(applied);
  // The expected text is taken from the UUID parser itself: "table-" is a correct prefix, so the
  // fault lies in the remaining "xyz" and the parser's message must come through unchanged.
  EXPECT_EQ(applied.error().message(), error_of(Uuid::parse("xyz")));
  const auto after = dump();
  for (std::string_view table : {"matters", "chat_messages", "documents", "workflows"}) {
    EXPECT_EQ(after.at(std::string(table)), live.at(std::string(table))) << table;
  }
  // The planted tabular and draft rows must still be there. For the tabular group this means that
  // nothing of its emptying or refilling stays behind after the failure; the drafts come later in
  // the order and are not reached.
  for (std::string_view table :
       {"tabular_tables", "tabular_columns", "tabular_cells", "tabular_rows", "drafts",
        "draft_sections", "draft_section_content"}) {
    EXPECT_EQ(after.at(std::string(table)), before.at(std::string(table))) << table;
  }
}

// Each group is told of right after its commit, in order, when its rows are
// already the log's for every other connection; a group that fails, and those
// after it, are never told of.
TEST_F(Rebuild, TellsOfEachGroupOnceItsRowsAreCommitted) {
  seed_every_kind();
  const auto live = dump();
  add_stale_matter_row();
  std::vector<TableGroup> told;
  // rows() reads through the tests' own connection, which cannot see another connection's open
  // transaction. Were the callback made before the commit, the matters group would still show the
  // planted row here.
  const GroupCommitted committed = [&](TableGroup group) {
    told.push_back(group);
    for (std::string_view table : table_names(group)) {
      // Sorted because dump() sorts its rows; a SELECT without ORDER BY promises no order.
      std::vector<std::string> now = rows("SELECT * FROM " + std::string(table));
      std::sort(now.begin(), now.end());
      EXPECT_EQ(now, live.at(std::string(table))) << table;
    }
  };
  ASSERT_TRUE(rebuild_projections(*store_, *pool_, committed));
  EXPECT_EQ(told, std::vector<TableGroup>(kTableGroups.begin(), kTableGroups.end()));

  // The list is cleared so that the second run is judged by itself. The bad table stream leaves
  // the first four groups as they were, so the comparison with live inside the callback still
  // holds.
  told.clear();
  append<tabular::TableEventCodec>("table-xyz", tabular::Created{id(1), "bad"});
  ASSERT_FALSE(rebuild_projections(*store_, *pool_, committed));
  EXPECT_EQ(told, (std::vector<TableGroup>{TableGroup::kMatters, TableGroup::kChat,
                                           TableGroup::kDocuments, TableGroup::kWorkflows}));
}

// The rebuild sets its connection's secure deletion and cache for the run;
// every connection has its own settings afterwards, whatever the outcome.
TEST_F(Rebuild, PutsTheConnectionsSettingsBack) {
  // Taken before the first measurement, since seeding would otherwise take this connection from
  // the pool between the two. It is also why the loop below starts at 1: one of max_connections is
  // already out.
  writer();  // the live updates' connection, held throughout
  const auto modes = [&] {
    // Held at once: every connection of the pool but the writer's.
    std::vector<base::sqlite::PooledConnection> all;
    std::vector<std::pair<std::int64_t, std::int64_t>> found;
    for (std::size_t i = 1; i < base::sqlite::PoolOptions{}.max_connections; ++i) {
      auto connection = pool_->acquire();
      EXPECT_TRUE(connection) << connection.error().message();
      if (!connection) break;
      const auto value = [&](const char* sql) -> std::int64_t {
        auto read = (*connection)->prepare(sql);
        EXPECT_TRUE(read && read->step().value_or(false)) << sql;
        return read ? read->column_int64(0) : -1;
      };
      found.emplace_back(value("PRAGMA secure_delete"), value("PRAGMA cache_size"));
      // Kept until the lambda returns, so that the next acquire() must hand out a different
      // connection. It is moved after its settings are read, as the inner lambda refers to it. On
      // return all go back to the pool, ready for the rebuild.
      all.push_back(std::move(*connection));
    }
    return found;
  };
  const auto before = modes();
  seed_every_kind();
  ASSERT_TRUE(rebuild());
  EXPECT_EQ(modes(), before);
  append<tabular::TableEventCodec>("table-xyz", tabular::Created{id(1), "bad"});
  ASSERT_FALSE(rebuild());
  EXPECT_EQ(modes(), before);
}

// A log of many streams is read ahead in parcels by more than one thread: every
// event is still applied once, and of two faults the one listed first ends
// the run, whichever thread read it.
TEST_F(Rebuild, ALongLogIsAppliedWholeAndStopsAtTheFirstFaultListed) {
  constexpr int kMatters = 600;
  // One stream with one event, written through the store, serves as the pattern. The copies below
  // are made in SQL and need no append of their own.
  append<matters::MatterEventCodec>(d::matter_stream_id(id(1)), created_matter(1));
  // Copies of the first matter's stream under the ids of matters 2 to kMatters.
  const std::string first = id_text(1);
  // Gives the same text as id(n), where n is the counter of the recursive query: 250 becomes
  // 00000000-0000-4000-8000-000000000250. The tests can therefore find a copied stream with
  // matter_stream_id(id(n)).
  const std::string numbered = "printf('00000000-0000-4000-8000-%012d', n)";
  // The table holds one stream, so joining it with the counter's values 2 to 600 adds 599 rows,
  // 600 with the first.
  exec_events("WITH RECURSIVE c(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM c WHERE n < " +
              std::to_string(kMatters) + ") INSERT INTO pellarion_streams SELECT replace(id, '" +
              first + "', " + numbered +
              "), last_version, last_updated_utc FROM pellarion_streams, c");
  // The matter id is replaced in the event's data as well as in the stream id; otherwise the
  // copies would all describe matter 1. Event ids get a prefix of their own so that they differ
  // from one another.
  exec_events("WITH RECURSIVE c(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM c WHERE n < " +
              std::to_string(kMatters) +
              ") INSERT INTO pellarion_events SELECT "
              "printf('10000000-0000-4000-8000-%012d', n), correlation_id, causation_id, "
              "replace(stream_id, '" +
              first + "', " + numbered + "), version, name, replace(data, '" + first + "', " +
              numbered + "), metadata, created_utc FROM pellarion_events, c");

  // With one event per stream the count shows that none was applied twice or left out, and the
  // distinct ids show that each went to its own matter.
  EXPECT_EQ(rebuild().value_or(0), std::uint64_t{kMatters});
  EXPECT_EQ(value("SELECT count(DISTINCT id) FROM matters"), std::to_string(kMatters));

  // Two stream ids that no longer match their prefix exactly, far apart.
  std::vector<std::string> faulty;
  for (int n : {250, 300}) {
    const std::string stream = d::matter_stream_id(id(n));
    faulty.push_back("M" + stream.substr(1));
    // The text after the last space is the column, used again in the WHERE clause: the first entry
    // becomes UPDATE pellarion_streams SET id = 'Matter-...' WHERE id = 'matter-...'. Both tables
    // are changed so that the events still belong to their stream.
    for (std::string_view table : {"pellarion_streams SET id", "pellarion_events SET stream_id"}) {
      exec_events("UPDATE " + std::string(table) + " = '" + faulty.back() + "' WHERE " +
                  std::string(table.substr(table.rfind(' ') + 1)) + " = '" + stream + "'");
    }
  }
  // The test does not assume that 250 is listed before 300. It asks the store for the listing and
  // expects the error to name whichever faulty stream stands first there.
  auto listed = store::read_streams(*store_, store::StreamsReadFilter::id_prefix("matter-"));
  ASSERT_TRUE(listed);
  auto first_faulty = std::find_if(listed->begin(), listed->end(), [&](const auto& stream) {
    return stream.id == faulty[0] || stream.id == faulty[1];
  });
  ASSERT_NE(first_faulty, listed->end());
  EXPECT_EQ(error_of(rebuild()), "not a matter stream id: " + first_faulty->id);
}

// Unlike the other groups, a document's row takes its id from the event, so neither a stream id
// without a UUID nor one in capitals stops the run.
TEST_F(Rebuild, DocumentStreamIdsAreNotChecked) {
  append<documents::DocumentEventCodec>("document-junk", attached(30, 1));
  append<documents::DocumentEventCodec>("DOCUMENT-" + id_text(31), attached(31, 1));
  EXPECT_EQ(rebuild().value_or(0), 2u);
  EXPECT_EQ(rows("SELECT id FROM documents ORDER BY id"),
            (std::vector<std::string>{id_text(30), id_text(31)}));
}

TEST_F(Rebuild, AnEventThatNoLongerDecodesStopsTheRunBeforeItsStream) {
  ASSERT_APPLIED(matter(id(1), created_matter(1)));
  ASSERT_APPLIED(workflow(id(40), workflows::Created{"W", "B"}));
  ASSERT_APPLIED(workflow(id(40), workflows::Renamed{"W2"}));
  // Version 1 is the rename, the second event of the stream. Its data keeps the type but loses the
  // name, so it is recognised as a rename and then fails to decode.
  exec_events("UPDATE pellarion_events SET data = '{\"type\":\"renamed\"}' WHERE stream_id = '" +
              d::workflow_stream_id(id(40)) + "' AND version = 1");

  add_stale_matter_row();

  Result<std::uint64_t> applied = rebuild();
  EXPECT_EQ(error_of(applied), "failed to deserialize JSON for field 'data': missing field `name`");
  EXPECT_EQ(rows("SELECT id FROM matters"), std::vector<std::string>{id_text(1)});
  // The live name W2 is still there. Had the stream's first event been applied and kept, the name
  // would be W; had the emptying been kept, there would be no row.
  EXPECT_EQ(rows("SELECT name FROM workflows"), std::vector<std::string>{"W2"});
}

TEST_F(Rebuild, AGroupThatCannotBeEmptiedKeepsItsRowsAndStopsTheRun) {
  seed_every_kind();
  const auto live = dump();
  // This row is not in the log, so the workflows table differs from what a rebuild would write,
  // and finding it afterwards proves that the group was left alone.
  exec(
      "INSERT INTO workflows (id, name, body, created_at, updated_at) VALUES ('w', 'n', 'b', "
      "'c', 'u')");
  add_stale_matter_row();
  const auto before = dump();
  // The trigger fires per deleted row, and seeding leaves workflows 40 and 42 to set it off. Its
  // message must reach the caller unchanged.
  exec(
      "CREATE TRIGGER keep_workflows BEFORE DELETE ON workflows "
      "BEGIN SELECT RAISE(ABORT, 'workflows are kept'); END");
  EXPECT_EQ(error_of(rebuild()), "workflows are kept");
  const auto after = dump();
  for (std::string_view table : {"matters", "chat_messages", "documents"}) {
    EXPECT_EQ(after.at(std::string(table)), live.at(std::string(table))) << table;
  }
  for (std::string_view table : {"workflows", "tabular_cells", "draft_sections"}) {
    EXPECT_EQ(after.at(std::string(table)), before.at(std::string(table))) << table;
  }
}

// A reader of the log keeps the emptying pass from emptying it: the pass tries
// again after each pause, empties the log once the reader is done, and gives
// up, the log left whole, once its patience is spent.
TEST_F(Rebuild, TheLogIsEmptiedOnceItsReaderIsDoneWithinThePassesPatience) {
  seed_every_kind();
  ASSERT_TRUE(rebuild());
  auto own = open_checkpoint_connection(*pool_);
  ASSERT_TRUE(own) << own.error().message();
  const std::string log = dir_.file("pellarion.sqlite3-wal");
  for (bool reader_ends : {true, false}) {
    SCOPED_TRACE(reader_ends ? "the reader ends" : "the reader stays");
    // Each round writes first, so that the log has content: an already empty log would satisfy the
    // size check without any work by the pass.
    exec("CREATE TABLE IF NOT EXISTS scratch (x); INSERT INTO scratch VALUES (1)");
    exec("BEGIN");
    // BEGIN alone takes no snapshot in SQLite; the first step of the SELECT does. The statement is
    // left unfinished and the transaction open, which keeps the reader in the log.
    auto read = raw().prepare("SELECT x FROM scratch");
    ASSERT_TRUE(read && read->step().value_or(false));
    std::atomic<bool> done = false;
    Result<bool> emptied = false;
    // The pass pauses on the manual clock, so it needs a thread of its own while this one moves
    // the time. No ASSERT stands directly between here and join(): leaving the test with the
    // thread still joinable would end the program.
    std::thread pass([&] {
      emptied = empty_log_after_rebuild(*own, clock_);
      done = true;
    });
    clock_.await_waiters(1);  // its first try found the log in use
    if (reader_ends) {
      // Reset comes before COMMIT because an unfinished SELECT would hold its read snapshot even
      // after the commit.
      read->reset();
      exec("COMMIT");
    }
    // Time moves on only while the pass is waiting for it; otherwise the pass is trying the log or
    // has finished, and this thread yields. If the reader stays, the pauses add up until the pass
    // gives up and sets done.
    while (!done) {
      if (clock_.waiters() > 0) {
        clock_.advance(kEmptyingPause);
      } else {
        std::this_thread::yield();
      }
    }
    pass.join();
    ASSERT_TRUE(emptied) << emptied.error().message();
    // Running out of patience is an answer, not an error: the result holds false and the log file
    // keeps its size. Success cuts the file to zero bytes.
    EXPECT_EQ(*emptied, reader_ends);
    EXPECT_EQ(std::filesystem::file_size(log) == 0, reader_ends);
    if (!reader_ends) {
      read->reset();
      exec("COMMIT");
    }
  }
}

}  // namespace
}  // namespace pelr::readmodel::testing
