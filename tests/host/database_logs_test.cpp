// The two databases' write-ahead logs as the host opens them: cut back once
// they start over after a long run of writes, and emptied at the end of the
// process, unless a connection still uses them.

#include "host/database_logs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/scratch_dir.h"
#include "base/sqlite/connection.h"
#include "host/data_folder.h"
#include "host/databases.h"

namespace pelr::host {
namespace {

namespace fs = std::filesystem;

// About 10 MiB of rows in one statement, so in one transaction: the log
// holds all of it until the commit's checkpoint.
constexpr std::string_view kLongRunOfWrites =
    "INSERT INTO filler SELECT randomblob(4000) FROM "
    "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
    "SELECT i FROM n)";

class DatabaseLogs : public ::testing::Test {
 protected:
  DatabaseLogs() {
    auto store = open_app_event_store(sqlite_url(event_file()));
    EXPECT_TRUE(store) << store.error().message();
    store_ = *store;
    auto pool = open_read_pool(sqlite_url(read_file()));
    EXPECT_TRUE(pool) << pool.error().message();
    pool_.emplace(std::move(*pool));
  }

  fs::path event_file() const { return dir_.path() / "pellarion-events.sqlite3"; }
  fs::path read_file() const { return dir_.path() / "pellarion.sqlite3"; }
  static std::uintmax_t log_size(const fs::path& file) {
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(file.string() + "-wal", missing);
    return missing ? 0 : size;
  }

  // Runs `sql` on a connection of the database's own pool.
  void event_sql(std::string_view sql) {
    auto connection = store_->connection();
    ASSERT_TRUE(connection) << connection.error().message();
    auto done = (*connection)->execute(sql);
    ASSERT_TRUE(done) << done.error().message();
  }
  void read_sql(std::string_view sql) {
    auto connection = pool_->acquire();
    ASSERT_TRUE(connection) << connection.error().message();
    auto done = (*connection)->execute(sql);
    ASSERT_TRUE(done) << done.error().message();
  }

  struct Database {
    std::string name;
    fs::path file;
    std::function<void(std::string_view)> run;
  };
  std::vector<Database> databases() {
    return {{"events", event_file(), [this](std::string_view sql) { event_sql(sql); }},
            {"read model", read_file(), [this](std::string_view sql) { read_sql(sql); }}};
  }

  testing::ScratchDir dir_;
  std::shared_ptr<store::SqlEventStore> store_;
  std::optional<base::sqlite::Pool> pool_;
};

TEST_F(DatabaseLogs, ALogIsCutBackWhenItStartsOverAfterALongRunOfWrites) {
  for (const Database& db : databases()) {
    db.run("CREATE TABLE filler (x)");
    db.run(kLongRunOfWrites);
    EXPECT_GT(log_size(db.file), 8u << 20) << db.name;
    db.run("PRAGMA wal_checkpoint(PASSIVE)");
    // The first commit after a complete copy starts the log over.
    db.run("INSERT INTO filler VALUES (1)");
    EXPECT_LE(log_size(db.file), static_cast<std::uintmax_t>(base::sqlite::kJournalSizeLimitBytes))
        << db.name;
  }
}

TEST_F(DatabaseLogs, AtTheEndEachLogIsEmptiedAndItsRowsKept) {
  for (const Database& db : databases()) {
    db.run("CREATE TABLE kept (x)");
    db.run("INSERT INTO kept VALUES ('written before the end')");
    EXPECT_GT(log_size(db.file), 0u) << db.name;
  }
  empty_database_logs(std::chrono::seconds(2));
  for (const Database& db : databases()) {
    EXPECT_EQ(log_size(db.file), 0u) << db.name;
    // Read from the file alone.
    auto alone = base::sqlite::Connection::open(db.file.string(), {.create = false});
    ASSERT_TRUE(alone) << alone.error().message();
    auto row = alone->prepare("SELECT x FROM kept");
    ASSERT_TRUE(row && row->step().value_or(false)) << db.name;
    EXPECT_EQ(row->column_text(0), "written before the end");
  }
}

TEST_F(DatabaseLogs, ALogStillReadAtTheEndIsLeftWholeAndEmptiedOnceFree) {
  read_sql("CREATE TABLE kept (x)");
  read_sql("INSERT INTO kept VALUES (1)");
  auto reader = base::sqlite::Connection::open(read_file().string(), {.create = false});
  ASSERT_TRUE(reader) << reader.error().message();
  ASSERT_TRUE(reader->execute("BEGIN"));
  auto read = reader->prepare("SELECT x FROM kept");
  ASSERT_TRUE(read && read->step().value_or(false));
  const std::uintmax_t before = log_size(read_file());
  ASSERT_GT(before, 0u);

  empty_database_logs(std::chrono::milliseconds(300));
  EXPECT_EQ(log_size(read_file()), before);

  read.value().reset();
  ASSERT_TRUE(reader->execute("COMMIT"));
  empty_database_logs(std::chrono::seconds(2));
  EXPECT_EQ(log_size(read_file()), 0u);
}

}  // namespace
}  // namespace pelr::host
