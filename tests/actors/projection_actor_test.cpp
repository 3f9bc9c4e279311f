// The projection actor: the launch's rebuild of every read table, its count,
// its failure as a reply, a request without a reply sender, and the copy of
// its rows into the database file.

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "domain/stream_ids.h"
#include "log_capture.h"
#include "readmodel/matter_queries.h"

namespace pelr::actors::testing {
namespace {

namespace matters = domain::matters;

using ProjectionRebuild = CommandWorkspace;

TEST_F(ProjectionRebuild, AnEmptyLogRebuildsToNothing) {
  Result<std::uint64_t> applied = rebuild();
  ASSERT_TRUE(applied) << applied.error().message();
  EXPECT_EQ(*applied, 0u);
}

TEST_F(ProjectionRebuild, RowsAreRefilledFromTheLogAndStaleRowsVanish) {
  Uuid id = create_matter();
  ASSERT_TRUE(send(TrustDirectory{id, "/cases/acme"}));
  ASSERT_TRUE(send(CloseMatter{id}));
  ASSERT_TRUE(send(SetChatScope{id, {}}));  // no read rows: not counted
  // Damages the existing row in two ways, a wrong title and a lost folder; both values can come
  // back only from the events.
  read_model_sql("UPDATE matters SET title = 'stale', trusted_root = NULL");
  // Adds a copy of the row under an id that has no events. A rebuild that merely rewrote the rows
  // it has events for would leave this one behind.
  read_model_sql(
      "INSERT INTO matters SELECT '00000000-0000-4000-8000-000000000000', matter_number, title, "
      "client, governing_law, jurisdictions, status, opened_on, last_activity, trusted_root "
      "FROM matters");

  Result<std::uint64_t> applied = rebuild();
  ASSERT_TRUE(applied) << applied.error().message();
  // The creation, the trust and the closing make three; the chat scope event is in the log but
  // changes no row.
  EXPECT_EQ(*applied, 3u);
  auto rows = readmodel::list_matters(*pool_);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].title, "Acme");
  EXPECT_EQ((*rows)[0].trusted_root, "/cases/acme");
  EXPECT_EQ((*rows)[0].status, matters::MatterStatus::kClosed);
}

TEST_F(ProjectionRebuild, AFailedRebuildIsAReplyAndTheActorTakesTheNextRequest) {
  Uuid id = create_matter();
  event_sql("UPDATE pellarion_events SET data = 'oops' WHERE stream_id = '" +
            domain::matter_stream_id(id) + "'");
  // The test holds its own actor so that the same one gets the request after the failure and can
  // be stopped at the end.
  ProjectionActor projection = spawn_projection_actor(store_, *pool_, clock_);
  Result<std::uint64_t> failed = ask_rebuild(projection);
  ASSERT_FALSE(failed);
  // An ask error would mean that no reply came. This error comes from the rebuild itself, carried
  // back as an ordinary reply.
  EXPECT_FALSE(failed.error().in_area<AskError>());
  EXPECT_TRUE(failed.error().message().starts_with("failed to deserialize JSON for field 'data'"))
      << failed.error().message();

  event_sql("DELETE FROM pellarion_events");
  event_sql("DELETE FROM pellarion_streams");
  Result<std::uint64_t> again = ask_rebuild(projection);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(*again, 0u);

  // Wait for the end before asking again: a request caught in the queue by the stop would report a
  // dropped reply, not a dead actor.
  projection.terminate();
  projection.ended().wait();
  Result<std::uint64_t> dead = ask_rebuild(projection);
  ASSERT_FALSE(dead);
  EXPECT_TRUE(dead.error().is(AskError::kActorDead));
}

TEST_F(ProjectionRebuild, ARebuildWithoutAReplySenderStillRuns) {
  Uuid id = create_matter();
  read_model_sql("DELETE FROM matters");
  // The handler is called directly on the test's thread, so the row can be checked as soon as it
  // returns.
  ProjectionActorState state{store_, *pool_};
  handle_rebuild_request(state, Rebuild{std::nullopt});
  EXPECT_TRUE(*readmodel::find_matter(*pool_, id));
}

// What the database file itself holds, the write-ahead log left aside: the
// titles of its matters.
std::vector<std::string> matter_titles_in_file(const std::string& path) {
  // With immutable=1 SQLite takes the file as unchanging and does not look at the write-ahead log,
  // so only pages already copied into the file are seen. An empty result can also mean that the
  // table is not in the file yet.
  sqlite3* db = nullptr;
  std::vector<std::string> titles;
  if (sqlite3_open_v2(("file:" + path + "?immutable=1").c_str(), &db,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT title FROM matters", -1, &read, nullptr) == SQLITE_OK) {
      while (sqlite3_step(read) == SQLITE_ROW) {
        // The text belongs to the statement and is valid only until the next step, so it is copied
        // into a string here.
        titles.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
      }
    }
    sqlite3_finalize(read);
  }
  // A failed open can still hand back a connection, so it is closed on every path; closing a null
  // one does nothing.
  sqlite3_close(db);
  return titles;
}

std::uintmax_t log_size(const std::string& database) {
  return std::filesystem::file_size(database + "-wal");
}

TEST_F(ProjectionRebuild, TheRebuiltRowsAreCopiedIntoTheDatabaseFileAndTheLogEmptied) {
  create_matter();
  // Calls the rebuild without the actor's handler, which is the part that starts the copy.
  ASSERT_TRUE(readmodel::rebuild_projections(*store_, *pool_));
  // The rebuild alone leaves its rows in the write-ahead log.
  EXPECT_TRUE(matter_titles_in_file(read_model_file()).empty());
  EXPECT_GT(log_size(read_model_file()), 0u);

  LogCapture log;
  ProjectionActorState state{store_, *pool_};
  handle_rebuild_request(state, Rebuild{std::nullopt});
  state.copy.join();  // the copy runs on a thread of its own after the handler
  EXPECT_EQ(matter_titles_in_file(read_model_file()), std::vector<std::string>{"Acme"});
  // Copying the pages alone would leave the log file at its old length; zero bytes shows that it
  // was truncated too.
  EXPECT_EQ(log_size(read_model_file()), 0u);
  EXPECT_TRUE(log.records_at(base::LogLevel::kWarn).empty());
}

}  // namespace
}  // namespace pelr::actors::testing
