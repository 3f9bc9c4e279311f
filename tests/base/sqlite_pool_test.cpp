#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/sqlite/pool.h"
#include "base/sqlite/transaction.h"
#include "scratch_dir.h"

namespace pelr::base::sqlite {
namespace {

using namespace std::chrono_literals;

class SqlitePool : public ::testing::Test {
 protected:
  Pool open(PoolOptions options = {}) {
    options.path = dir_.file("pool.sqlite3");
    options.connection.synchronous =
        Synchronous::kNormal;  // quicker; durability is not tested here
    Result<Pool> pool = Pool::open(options, clock_);
    EXPECT_TRUE(pool) << pool.error().message();
    return *pool;
  }

  static PooledConnection acquire(const Pool& pool) {
    Result<PooledConnection> connection = pool.acquire();
    EXPECT_TRUE(connection) << connection.error().message();
    return std::move(*connection);
  }

  static std::int64_t count_rows(Connection& connection) {
    Result<Statement> statement = connection.prepare("SELECT count(*) FROM t");
    EXPECT_TRUE(statement && statement->step().value_or(false));
    return statement->column_int64(0);
  }

  testing::ScratchDir dir_;
  ManualClock clock_;
};

TEST_F(SqlitePool, OpensOneConnectionAtOnceAndFailsEarlyOnABadPath) {
  Pool pool = open();
  EXPECT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool.idle(), 1u);

  Result<Pool> bad = Pool::open({.path = dir_.file("missing/x.sqlite3")}, clock_);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().is(SqliteError::kCannotOpen));
  EXPECT_EQ(bad.error().message(), "unable to open database file");
}

TEST_F(SqlitePool, AcquireTimesOutWhenEveryConnectionStaysInUse) {
  Pool pool = open({.max_connections = 2, .acquire_timeout = 30s});
  PooledConnection first = acquire(pool);
  PooledConnection second = acquire(pool);
  EXPECT_EQ(pool.size(), 2u);

  std::optional<Result<PooledConnection>> outcome;
  std::thread waiter([&] { outcome.emplace(pool.acquire()); });
  clock_.await_waiters(1);
  clock_.advance(30s - 1ms);
  EXPECT_EQ(clock_.waiters(), 1u);  // still waiting
  clock_.advance(1ms);
  waiter.join();
  ASSERT_TRUE(outcome.has_value());
  ASSERT_FALSE(*outcome);
  EXPECT_TRUE(outcome->error().is(SqliteError::kTimedOut));
  EXPECT_EQ(outcome->error().message(), "pool timed out while waiting for an open connection");
  EXPECT_EQ(pool.size(), 2u);
}

TEST_F(SqlitePool, WaitersAreServedInArrivalOrderAsConnectionsComeBack) {
  Pool pool = open({.max_connections = 1});
  std::optional<PooledConnection> held = acquire(pool);
  std::mutex mutex;
  std::vector<std::string> order;
  auto waiter = [&](std::string name) {
    return std::thread([&, name] {
      Result<PooledConnection> connection = pool.acquire();
      ASSERT_TRUE(connection);
      std::lock_guard lock(mutex);
      order.push_back(name);
    });
  };
  std::thread first = waiter("first");
  clock_.await_waiters(1);
  std::thread second = waiter("second");
  clock_.await_waiters(2);
  held.reset();
  first.join();
  second.join();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(pool.size(), 1u);
}

TEST_F(SqlitePool, ConnectionGivenBackInsideATransactionIsNotReusedInIt) {
  Pool pool = open({.max_connections = 1});
  {
    PooledConnection connection = acquire(pool);
    ASSERT_TRUE(connection->execute("CREATE TABLE t (x)"));
    ASSERT_TRUE(connection->execute("BEGIN"));
    ASSERT_TRUE(connection->execute("INSERT INTO t VALUES (1)"));
    // Given back without COMMIT or ROLLBACK.
  }
  PooledConnection next = acquire(pool);
  EXPECT_FALSE(next->in_transaction());
  EXPECT_EQ(count_rows(*next), 0);
  // A transaction of its own starts as usual: nothing is left open to nest in.
  Result<Transaction> transaction = Transaction::begin(*next, TransactionMode::kImmediate);
  ASSERT_TRUE(transaction) << transaction.error().message();
}

TEST_F(SqlitePool, IdleConnectionsCloseAfterTheIdleTime) {
  Pool pool = open({.idle_timeout = 10min});
  {
    PooledConnection a = acquire(pool);
    PooledConnection b = acquire(pool);
    EXPECT_EQ(pool.size(), 2u);
  }
  EXPECT_EQ(pool.idle(), 2u);
  clock_.advance(10min - 1s);
  {
    PooledConnection reused = acquire(pool);
    EXPECT_EQ(pool.size(), 2u);  // nothing expired yet
  }
  // The connection just given back is fresh; the other one has been idle too long.
  clock_.advance(1s);
  PooledConnection again = acquire(pool);
  EXPECT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool.idle(), 0u);
}

TEST_F(SqlitePool, ConnectionsRetireAtTheEndOfTheirLifetime) {
  Pool pool = open({.max_lifetime = 30min});
  {
    PooledConnection connection = acquire(pool);
    clock_.advance(30min);
  }
  EXPECT_EQ(pool.size(), 0u);  // closed on its way back
  PooledConnection fresh = acquire(pool);
  EXPECT_EQ(pool.size(), 1u);
}

TEST_F(SqlitePool, ConcurrentWritersThroughTheRealClockLoseNothing) {
  PoolOptions options{.path = dir_.file("pool.sqlite3"), .max_connections = 4};
  options.connection.synchronous = Synchronous::kNormal;
  Result<Pool> opened = Pool::open(options);
  ASSERT_TRUE(opened);
  Pool pool = *opened;
  {
    PooledConnection connection = acquire(pool);
    ASSERT_TRUE(connection->execute("CREATE TABLE t (x)"));
  }
  constexpr int kThreads = 8;
  constexpr int kEach = 25;
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) {
    threads.emplace_back([&pool, id] {
      for (int i = 0; i < kEach; ++i) {
        PooledConnection connection = acquire(pool);
        Result<Transaction> transaction =
            Transaction::begin(*connection, TransactionMode::kImmediate);
        ASSERT_TRUE(transaction) << transaction.error().message();
        Result<Statement> insert = connection->prepare("INSERT INTO t VALUES (?)");
        ASSERT_TRUE(insert);
        ASSERT_TRUE(insert->bind_int64(1, id * kEach + i));
        ASSERT_TRUE(insert->step());
        ASSERT_TRUE(transaction->commit());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(pool.size(), 4u);
  PooledConnection connection = acquire(pool);
  EXPECT_EQ(count_rows(*connection), kThreads * kEach);
}

// The count a cached read is checked against: every commit of any of the
// pool's connections counts once, and nothing else does.
TEST_F(SqlitePool, CountsEachCommitOfEveryConnection) {
  Pool pool = open();
  PooledConnection first = acquire(pool);
  PooledConnection second = acquire(pool);
  ASSERT_TRUE(first->execute("CREATE TABLE t (x)"));
  struct Step {
    const char* what;
    Connection* on;
    const char* sql;
    std::uint64_t counted;
  };
  for (const Step& step : std::vector<Step>{
           {"a statement on its own", &*first, "INSERT INTO t VALUES (1)", 1},
           {"another connection's", &*second, "INSERT INTO t VALUES (2)", 1},
           {"one transaction of two writes", &*first,
            "BEGIN; INSERT INTO t VALUES (3); INSERT INTO t VALUES (4); COMMIT", 1},
           {"a rolled-back transaction", &*second, "BEGIN; INSERT INTO t VALUES (5); ROLLBACK", 0},
           {"a read", &*first, "SELECT count(*) FROM t", 0},
           {"a read in a transaction", &*second, "BEGIN; SELECT * FROM t; COMMIT", 0},
       }) {
    const std::uint64_t before = pool.commits();
    ASSERT_TRUE(step.on->execute(step.sql)) << step.what;
    EXPECT_EQ(pool.commits() - before, step.counted) << step.what;
  }
  // With its checkpoints paused, as a long run of writes does, and after.
  for (bool checkpoint : {false, true}) {
    first->set_auto_checkpoint(checkpoint);
    const std::uint64_t before = pool.commits();
    ASSERT_TRUE(first->execute("INSERT INTO t VALUES (6)"));
    EXPECT_EQ(pool.commits() - before, 1u) << "checkpoints " << checkpoint;
  }
}

// Emptying a table goes past the row-change hook (SQLite then frees the
// table's pages instead of deleting row by row), so it must note the table
// itself, and the hook must note the rows written afterwards again.
TEST_F(SqlitePool, DeletingEveryRowIsNotedAsAChangeOfTheWholeTable) {
  Pool pool = open();
  PooledConnection connection = acquire(pool);
  ASSERT_TRUE(connection->execute("CREATE TABLE t (g TEXT, x); CREATE TABLE u (x)"));
  ASSERT_TRUE(pool.watch("t", "g"));
  ASSERT_TRUE(
      connection->execute("INSERT INTO t VALUES ('a', 1), ('b', 2); INSERT INTO u VALUES (1)"));
  const ChangeLog& log = pool.changes();

  ASSERT_TRUE(connection->delete_all_rows("t"));
  const std::uint64_t emptied = pool.commits();
  EXPECT_EQ(count_rows(*connection), 0);
  EXPECT_EQ(log.last_change("t"), emptied);
  EXPECT_EQ(log.last_membership_change("t"), emptied);
  EXPECT_EQ(log.last_change("t", "a"), emptied);
  EXPECT_EQ(log.last_change("t", "never written"), emptied);
  EXPECT_LT(log.last_change("u"), emptied);

  // An empty table: nothing is written, nothing counted.
  ASSERT_TRUE(connection->delete_all_rows("t"));
  EXPECT_EQ(pool.commits(), emptied);

  // Rows written afterwards are noted by their groups again.
  ASSERT_TRUE(connection->execute("INSERT INTO t VALUES ('c', 3)"));
  EXPECT_EQ(log.last_change("t", "c"), pool.commits());
  EXPECT_EQ(log.last_change("t", "a"), emptied);

  // A trigger still runs, and its refusal is the error; nothing is deleted.
  ASSERT_TRUE(connection->execute(
      "CREATE TRIGGER keep BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  Result<void> refused = connection->delete_all_rows("t");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "kept");
  EXPECT_EQ(count_rows(*connection), 1);
  ASSERT_TRUE(connection->execute("INSERT INTO t VALUES ('d', 4)"));
  EXPECT_EQ(log.last_change("t", "d"), pool.commits());
}

// Counting commits takes SQLite's own commit hook, which also checkpoints the
// write-ahead log: the log must still be checkpointed, or it grows with every
// write for as long as the application runs.
TEST_F(SqlitePool, TheWriteAheadLogIsStillCheckpointed) {
  Pool pool = open();
  PooledConnection connection = acquire(pool);
  ASSERT_TRUE(connection->execute("CREATE TABLE t (x)"));
  const std::string page_of_text(4000, 'x');
  for (int i = 0; i < 3000; ++i) {
    Result<Statement> insert = connection->prepare("INSERT INTO t VALUES (?)");
    ASSERT_TRUE(insert);
    ASSERT_TRUE(insert->bind_text(1, page_of_text));
    ASSERT_TRUE(insert->step());
  }
  // About 3,000 pages were written; a checkpoint every 1,000 keeps the log
  // at about 1,000 pages of 4 KiB.
  EXPECT_LT(std::filesystem::file_size(dir_.file("pool.sqlite3-wal")), 6u << 20);
}

TEST_F(SqlitePool, CloseWaitsForWhatIsBorrowedThenRefusesEveryAcquire) {
  Pool pool = open({.max_connections = 1});
  std::optional<PooledConnection> held = acquire(pool);
  std::optional<Result<PooledConnection>> waited;
  std::thread waiter([&] { waited.emplace(pool.acquire()); });
  clock_.await_waiters(1);
  std::atomic<bool> closed = false;
  std::thread closer([&] {
    pool.close();
    closed = true;
  });
  waiter.join();  // the waiter is refused at once
  ASSERT_TRUE(waited.has_value());
  ASSERT_FALSE(*waited);
  EXPECT_EQ(waited->error().message(), "the database's connections were closed");
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(closed);  // the borrowed connection is still in use
  held.reset();
  closer.join();
  EXPECT_EQ(pool.size(), 0u);
  const std::string file = std::filesystem::canonical(dir_.file("pool.sqlite3")).string();
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    EXPECT_FALSE(std::filesystem::read_symlink(fd.path(), gone).string().starts_with(file));
  }
  Result<PooledConnection> after = pool.acquire();
  ASSERT_FALSE(after);
  EXPECT_TRUE(after.error().is(SqliteError::kFailed));
  pool.close();  // again: nothing changes
}

// SQLite finds a damaged page only when a statement reaches it: whichever
// connection does, the pool hears of it, once, with SQLite's text.
TEST_F(SqlitePool, DamageMetByAnyConnectionIsNotedOnce) {
  {
    Pool made = open();
    std::int64_t page = 0;
    {
      PooledConnection connection = acquire(made);
      ASSERT_TRUE(connection->execute(
          "CREATE TABLE t (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
          "WHERE i < 200) INSERT INTO t SELECT randomblob(200) FROM n"));
      Result<Statement> leaf = connection->prepare(
          "SELECT pageno FROM dbstat WHERE name = 't' AND pagetype = 'leaf' ORDER BY path");
      ASSERT_TRUE(leaf && leaf->step().value_or(false));
      page = leaf->column_int64(0);
    }
    made.close();
    std::fstream out(dir_.file("pool.sqlite3"), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp((page - 1) * 4096);
    out.write(std::string(4096, '\x5a').data(), 4096);
  }
  Pool pool = open();
  std::vector<std::string> heard;
  pool.damage().on_found([&](const std::string& reason) { heard.push_back(reason); });
  {
    // Failures that are no damage are not noted.
    PooledConnection connection = acquire(pool);
    EXPECT_FALSE(connection->execute("SELECT nothing FROM nowhere"));
    EXPECT_FALSE(connection->prepare("SELEC 1"));
  }
  EXPECT_FALSE(pool.damage().found());
  EXPECT_EQ(pool.damage().reason(), "");
  for (int reads = 0; reads < 2; ++reads) {
    PooledConnection connection = acquire(pool);
    Result<Statement> scan = connection->prepare("SELECT sum(length(x)) FROM t");
    ASSERT_TRUE(scan);
    Result<bool> row = scan->step();
    ASSERT_FALSE(row);
    EXPECT_EQ(row.error().message(), "database disk image is malformed");
  }
  EXPECT_TRUE(pool.damage().found());
  EXPECT_EQ(pool.damage().reason(), "database disk image is malformed");
  EXPECT_EQ(heard, std::vector<std::string>{"database disk image is malformed"});
  // Told at once when asked after the damage was met.
  pool.damage().on_found([&](const std::string& reason) { heard.push_back("late: " + reason); });
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace pelr::base::sqlite
