/*
 * Checks the SQLite wrapper against real database files: how a connection opens, runs SQL, reports
 * failures, checkpoints its log and guards transactions. Tests get their connections from the
 * fixture, which opens the same file name on every call, so two connections in one test share data
 * and locks as two users of one database would. Failures come back as result values, so a test
 * asserts on the result before it reads what is inside. Much of the setup depends on order: when a
 * snapshot is taken, when a statement is reset and when a guard leaves its scope.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "scratch_dir.h"

namespace pelr::base::sqlite {
namespace {

// GoogleTest builds a new fixture for each test, so no table or row carries over from one test to
// the next. Connections are locals of the test body and so are gone before dir_ removes the
// folder.
class SqliteConnection : public ::testing::Test {
 protected:
  // Uses EXPECT because the ASSERT macros return without a value, which a function returning a
  // Connection can't do.
  Connection open(ConnectionOptions options = {}) {
    Result<Connection> connection = Connection::open(dir_.file("test.sqlite3"), options);
    EXPECT_TRUE(connection) << connection.error().message();
    return std::move(*connection);
  }

  // The SQL must give at least one row; only the first column of the first row is read.
  static std::int64_t query_int(Connection& connection, const std::string& sql) {
    Result<Statement> statement = connection.prepare(sql);
    EXPECT_TRUE(statement) << statement.error().message();
    Result<bool> row = statement->step();
    EXPECT_TRUE(row && *row);
    return statement->column_int64(0);
  }

  testing::ScratchDir dir_;
};

TEST_F(SqliteConnection, CreatedFilesAreReadableByTheOwnerOnly) {
  Connection connection = open();
  // The write makes sure the log and its shared-memory file exist. The connection must also stay
  // open during the checks, since SQLite deletes both files when the last connection closes
  // normally.
  ASSERT_TRUE(connection.execute("CREATE TABLE t (x)"));
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat info {};
    ASSERT_EQ(::stat(dir_.file(std::string("test.sqlite3") + suffix).c_str(), &info), 0) << suffix;
    // The mask drops the file type: a regular file's mode 0100600 becomes 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
  }
}

TEST_F(SqliteConnection, UsesWriteAheadLoggingWithTheChosenDurability) {
  struct Case {
    Synchronous synchronous;
    std::int64_t pragma;
  };
  for (Case c : {Case{Synchronous::kFull, 2}, Case{Synchronous::kNormal, 1}}) {
    Connection connection = open({.synchronous = c.synchronous});
    Result<Statement> mode = connection.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode && mode->step().value_or(false));
    EXPECT_EQ(mode->column_text(0), "wal");
    EXPECT_EQ(query_int(connection, "PRAGMA synchronous"), c.pragma);
  }
}

// A checkpoint's answer: true once the whole log is copied (and, truncating,
// the log file emptied); false, not an error, when a reader keeps part of it.
TEST_F(SqliteConnection, ACheckpointSaysWhetherItCopiedTheWholeLog) {
  const std::string log = dir_.file("test.sqlite3-wal");
  // Both rounds use the same file, so the second finds the table and rows of the first; hence IF
  // NOT EXISTS below.
  for (CheckpointMode mode : {CheckpointMode::kPassive, CheckpointMode::kTruncate}) {
    // A truncating checkpoint waits for readers through the busy timeout. The reader here lives on
    // the same thread and can't finish meanwhile, so a short wait keeps the test quick.
    const ConnectionOptions waits_briefly{.busy_timeout = std::chrono::milliseconds(50)};
    Connection writer = open(waits_briefly);
    ASSERT_TRUE(writer.execute("CREATE TABLE IF NOT EXISTS t (x); INSERT INTO t VALUES (1)"));
    Connection reader = open(waits_briefly);
    ASSERT_TRUE(reader.execute("BEGIN"));
    // BEGIN alone takes no snapshot; the first step of a read does. The step must therefore come
    // before the second insert, or the reader would see that row too and hold nothing back.
    Result<Statement> read = reader.prepare("SELECT x FROM t");
    ASSERT_TRUE(read && read->step().value_or(false));
    ASSERT_TRUE(writer.execute("INSERT INTO t VALUES (2)"));  // after the reader's snapshot

    Result<bool> held = writer.checkpoint(mode);
    ASSERT_TRUE(held) << held.error().message();
    EXPECT_FALSE(*held);
    EXPECT_GT(std::filesystem::file_size(log), 0u);

    // A statement stopped in the middle of its rows keeps the read open even past COMMIT, so it is
    // reset first. Otherwise the next checkpoint would still find the reader in its way.
    read->reset();
    ASSERT_TRUE(reader.execute("COMMIT"));
    Result<bool> whole = writer.checkpoint(mode);
    ASSERT_TRUE(whole) << whole.error().message();
    EXPECT_TRUE(*whole);
    // A passive checkpoint copies the pages but leaves the log file at its size, so only the
    // truncating one is checked for zero bytes.
    if (mode == CheckpointMode::kTruncate) EXPECT_EQ(std::filesystem::file_size(log), 0u);
  }
}

TEST_F(SqliteConnection, BindsAndReadsEveryStorageClass) {
  Connection connection = open();
  ASSERT_TRUE(connection.execute("CREATE TABLE t (i INTEGER, f REAL, s TEXT, b BLOB, n TEXT)"));
  Result<Statement> insert = connection.prepare("INSERT INTO t VALUES (?, ?, ?, ?, ?)");
  ASSERT_TRUE(insert) << insert.error().message();
  // The length is given because a plain literal would end at the NUL after 3 bytes: 3 + 1 + 6 + 1
  // + 2 for the accented letter makes 13.
  const std::string text("nul\0inside é", 13);
  const std::vector<std::uint8_t> blob{0, 1, 255};
  ASSERT_TRUE(insert->bind_int64(1, INT64_MIN));
  // 0.25 is exact in binary, so it can be compared for equality after the round trip.
  ASSERT_TRUE(insert->bind_double(2, 0.25));
  ASSERT_TRUE(insert->bind_text(3, text));
  ASSERT_TRUE(insert->bind_blob(4, blob));
  ASSERT_TRUE(insert->bind_null(5));
  // False means the statement finished without a row; an error would not compare equal to it.
  ASSERT_EQ(insert->step(), false);
  // Run again with an empty blob and text: empty is not NULL.
  insert->reset();
  ASSERT_TRUE(insert->bind_text(3, ""));
  ASSERT_TRUE(insert->bind_blob(4, {}));
  ASSERT_EQ(insert->step(), false);
  // Counts the latest insert only, not both runs. The table has no INTEGER PRIMARY KEY, so SQLite
  // numbers the rows itself and the second gets rowid 2.
  EXPECT_EQ(connection.changes(), 1);
  EXPECT_EQ(connection.last_insert_rowid(), 2);

  Result<Statement> select = connection.prepare("SELECT i, f, s, b, n FROM t ORDER BY rowid");
  ASSERT_TRUE(select);
  ASSERT_EQ(select->column_count(), 5);
  EXPECT_EQ(select->column_name(2), "s");
  // Columns count from 0 but parameters from 1: the blob bound as 4 is read as 3.
  EXPECT_EQ(select->column_index("b"), 3);
  EXPECT_EQ(select->column_index("missing"), std::nullopt);
  ASSERT_EQ(select->step(), true);
  EXPECT_EQ(select->column_type(0), ColumnType::kInteger);
  EXPECT_EQ(select->column_int64(0), INT64_MIN);
  EXPECT_EQ(select->column_type(1), ColumnType::kFloat);
  EXPECT_EQ(select->column_double(1), 0.25);
  EXPECT_EQ(select->column_type(2), ColumnType::kText);
  EXPECT_EQ(select->column_text(2), text);
  EXPECT_EQ(select->column_type(3), ColumnType::kBlob);
  EXPECT_EQ(select->column_blob(3), blob);
  EXPECT_EQ(select->column_type(4), ColumnType::kNull);
  ASSERT_EQ(select->step(), true);
  EXPECT_EQ(select->column_type(2), ColumnType::kText);
  EXPECT_EQ(select->column_text(2), "");
  EXPECT_EQ(select->column_type(3), ColumnType::kBlob);
  EXPECT_TRUE(select->column_blob(3).empty());
  EXPECT_EQ(select->step(), false);
}

// Column names are read once per run; a statement run again after the table
// gained a column (SQLite prepares it anew) finds the new one, and a moved
// statement keeps answering.
TEST_F(SqliteConnection, ColumnNamesFollowTheStatementAcrossRuns) {
  Connection connection = open();
  ASSERT_TRUE(
      connection.execute("CREATE TABLE t (a TEXT, b TEXT); INSERT INTO t VALUES ('x', 'y')"));
  Result<Statement> select = connection.prepare("SELECT * FROM t");
  ASSERT_TRUE(select);
  ASSERT_EQ(select->step(), true);
  EXPECT_EQ(select->column_index("b"), 1);
  // A name that isn't there must not disturb the lookup of those that are, so "b" is asked for
  // again afterwards.
  EXPECT_EQ(select->column_index("c"), std::nullopt);
  EXPECT_EQ(select->column_index("b"), 1);

  // The star is expanded when SQLite prepares the text, so the new column can only appear once
  // this run has ended and the next step starts another.
  select->reset();
  ASSERT_TRUE(connection.execute("ALTER TABLE t ADD COLUMN c TEXT DEFAULT 'z'"));
  ASSERT_EQ(select->step(), true);
  ASSERT_EQ(select->column_index("c"), 2);
  EXPECT_EQ(select->column_text(2), "z");

  // Moved while still on its row, without a reset, so the names must hold for a run already under
  // way.
  Statement moved = std::move(*select);
  EXPECT_EQ(moved.column_index("a"), 0);
  EXPECT_EQ(moved.column_index("c"), 2);
}

TEST_F(SqliteConnection, FailuresCarrySqlitesMessageAndCode) {
  Connection connection = open();
  ASSERT_TRUE(connection.execute("CREATE TABLE t (id TEXT PRIMARY KEY)"));
  ASSERT_TRUE(connection.execute("INSERT INTO t VALUES ('a')"));

  Result<void> duplicate = connection.execute("INSERT INTO t VALUES ('a')");
  ASSERT_FALSE(duplicate);
  EXPECT_TRUE(duplicate.error().is(SqliteError::kConstraint));
  EXPECT_EQ(duplicate.error().message(), "UNIQUE constraint failed: t.id");
  ASSERT_NE(duplicate.error().payload<SqliteCode>(), nullptr);
  // The extended code holds the primary one in its low byte: 1555 = 6 * 256 + 19, where 19 is
  // SQLite's constraint error. The message says UNIQUE even for a primary key, so only this code
  // tells them apart.
  EXPECT_EQ(duplicate.error().payload<SqliteCode>()->extended, 1555);  // PRIMARY KEY

  Result<Statement> typo = connection.prepare("SELEC 1");
  ASSERT_FALSE(typo);
  EXPECT_TRUE(typo.error().is(SqliteError::kFailed));
  EXPECT_EQ(typo.error().message(), "near \"SELEC\": syntax error");

  Result<Statement> missing = connection.prepare("SELECT nope FROM t");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "no such column: nope");

  Result<Statement> statement = connection.prepare("SELECT ?1");
  ASSERT_TRUE(statement);
  // The statement has one parameter, so index 2 is just past the end.
  Result<void> out_of_range = statement->bind_int64(2, 1);
  ASSERT_FALSE(out_of_range);
  EXPECT_EQ(out_of_range.error().message(), "column index out of range");
}

TEST_F(SqliteConnection, PrepareRefusesASecondStatementButExecuteRunsThemAll) {
  Connection connection = open();
  Result<Statement> two = connection.prepare("CREATE TABLE a (x); CREATE TABLE b (x)");
  ASSERT_FALSE(two);
  EXPECT_EQ(two.error().message(), "only one SQL statement can be prepared at a time");
  // Blanks after the semicolon don't count as a second statement.
  EXPECT_TRUE(connection.prepare("SELECT 1;  \n"));
  // Creating table a without IF NOT EXISTS also shows that the refused prepare ran nothing.
  ASSERT_TRUE(
      connection.execute("CREATE TABLE a (x); CREATE TABLE b (x); INSERT INTO b VALUES (1)"));
  EXPECT_EQ(query_int(connection, "SELECT count(*) FROM b"), 1);
  // A text of comments only is a statement that does nothing.
  Result<Statement> comment = connection.prepare("-- nothing here");
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->step(), false);
}

TEST_F(SqliteConnection, OpeningFailsInAMissingFolderOrWithoutCreate) {
  Result<Connection> missing_folder =
      Connection::open(dir_.file("no-such-folder/x.sqlite3"), ConnectionOptions{});
  ASSERT_FALSE(missing_folder);
  EXPECT_TRUE(missing_folder.error().is(SqliteError::kCannotOpen));
  EXPECT_EQ(missing_folder.error().message(), "unable to open database file");

  Result<Connection> no_create = Connection::open(dir_.file("absent.sqlite3"), {.create = false});
  ASSERT_FALSE(no_create);
  EXPECT_TRUE(no_create.error().is(SqliteError::kCannotOpen));
  // A refused open must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("absent.sqlite3")));
}

TEST_F(SqliteConnection, TransactionGuardRollsBackUnlessCommitted) {
  Connection connection = open();
  ASSERT_TRUE(connection.execute("CREATE TABLE t (x)"));
  {
    // Never committed, so the guard's destructor at the closing brace has to undo the insert.
    Result<Transaction> dropped = Transaction::begin(connection);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(connection.execute("INSERT INTO t VALUES (1)"));
    EXPECT_TRUE(connection.in_transaction());
  }
  EXPECT_FALSE(connection.in_transaction());
  EXPECT_EQ(query_int(connection, "SELECT count(*) FROM t"), 0);

  {
    Result<Transaction> kept = Transaction::begin(connection, TransactionMode::kImmediate);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(connection.execute("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(kept->commit());
    // A second commit is an error rather than a silent success, and the guard going away
    // afterwards must not undo the row, as the count of 1 shows.
    EXPECT_FALSE(kept->commit());  // already ended
  }
  EXPECT_EQ(query_int(connection, "SELECT count(*) FROM t"), 1);

  Result<Transaction> explicit_rollback = Transaction::begin(connection);
  ASSERT_TRUE(explicit_rollback);
  ASSERT_TRUE(connection.execute("INSERT INTO t VALUES (3)"));
  ASSERT_TRUE(explicit_rollback->rollback());
  // Still 1: the row with 2 stays and the one with 3 is gone.
  EXPECT_EQ(query_int(connection, "SELECT count(*) FROM t"), 1);
}

TEST_F(SqliteConnection, ImmediateTransactionHoldsTheWriteLockFromItsStart) {
  Connection first = open();
  // With no wait the refusal comes at once; the lock's holder is on this same thread and could not
  // let go during a wait.
  Connection second = open({.busy_timeout = std::chrono::milliseconds(0)});
  ASSERT_TRUE(first.execute("CREATE TABLE t (x)"));
  // Nothing is written under this transaction, so the refusal below comes from its start alone.
  Result<Transaction> writer = Transaction::begin(first, TransactionMode::kImmediate);
  ASSERT_TRUE(writer);
  Result<Transaction> blocked = Transaction::begin(second, TransactionMode::kImmediate);
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().is(SqliteError::kBusy));
  EXPECT_EQ(blocked.error().message(), "database is locked");
  // A deferred transaction starts; readers are not blocked by the writer in WAL mode.
  Result<Transaction> reader = Transaction::begin(second);
  ASSERT_TRUE(reader);
  EXPECT_EQ(query_int(second, "SELECT count(*) FROM t"), 0);
}

}  // namespace
}  // namespace pelr::base::sqlite
