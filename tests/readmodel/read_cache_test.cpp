#include "readmodel/read_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/scratch_dir.h"
#include "base/sqlite/pool.h"

namespace pelr::readmodel {
namespace {

// A pool on a scratch database with one table, and a read that counts how
// often it ran and answers with the table's row count.
class ReadCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pool = base::sqlite::Pool::open({.path = dir_.file("read.sqlite3")});
    ASSERT_TRUE(pool) << pool.error().message();
    pool_.emplace(std::move(*pool));
    write("CREATE TABLE t (x)");
  }

  void write(const char* sql) {
    auto connection = pool_->acquire();
    ASSERT_TRUE(connection);
    ASSERT_TRUE((*connection)->execute(sql));
  }

  Result<std::string> rows() {
    ++reads_;
    auto connection = pool_->acquire();
    if (!connection) return fail(connection.error());
    auto count = (*connection)->prepare("SELECT count(*) FROM t");
    if (!count) return fail(count.error());
    if (auto row = count->step(); !row) return fail(row.error());
    return std::to_string(count->column_int64(0));
  }

  std::string answer(const std::string& key) {
    auto got = cache_.answer(*pool_, key, {ReadFrom::table("t")}, [this] { return rows(); });
    EXPECT_TRUE(got);
    return got.value_or("failed");
  }

  pelr::testing::ScratchDir dir_;
  std::optional<base::sqlite::Pool> pool_;
  ReadCache cache_;
  int reads_ = 0;
};

TEST_F(ReadCacheTest, KeepsAnAnswerUntilTheNextCommit) {
  EXPECT_EQ(answer("rows"), "0");
  EXPECT_EQ(answer("rows"), "0");
  EXPECT_EQ(reads_, 1);
  write("INSERT INTO t VALUES (1)");
  EXPECT_EQ(answer("rows"), "1");
  EXPECT_EQ(reads_, 2);
  // A commit that changes no row (a schema change) drops it all the same.
  write("CREATE TABLE other (y)");
  EXPECT_EQ(answer("rows"), "1");
  EXPECT_EQ(reads_, 3);
  // Neither a rolled-back write nor a read is a commit.
  write("BEGIN; INSERT INTO t VALUES (2); ROLLBACK");
  write("SELECT * FROM t");
  EXPECT_EQ(answer("rows"), "1");
  EXPECT_EQ(reads_, 3);
}

TEST_F(ReadCacheTest, AnAnswerReadWhileACommitLandsIsNotKept) {
  auto racing =
      cache_.answer(*pool_, "rows", {ReadFrom::table("t")}, [this]() -> Result<std::string> {
        auto before = rows();
        write("INSERT INTO t VALUES (1)");
        return before;
      });
  ASSERT_TRUE(racing);
  EXPECT_EQ(*racing, "0");
  EXPECT_EQ(answer("rows"), "1");
}

TEST_F(ReadCacheTest, AFailedReadIsPassedOnAndNotKept) {
  auto failed = cache_.answer(*pool_, "rows", {ReadFrom::table("t")}, []() -> Result<std::string> {
    return fail(base::sqlite::SqliteError::kFailed, "no such table", base::sqlite::SqliteCode{0});
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "no such table");
  EXPECT_EQ(answer("rows"), "0");
  EXPECT_EQ(reads_, 1);
}

TEST_F(ReadCacheTest, KeepsTheMostRecentlyUsedAnswersOnly) {
  for (std::size_t i = 0; i < ReadCache::kMaxAnswers; ++i) answer("key " + std::to_string(i));
  answer("key 0");  // now the most recent
  answer("one more");
  EXPECT_EQ(reads_, static_cast<int>(ReadCache::kMaxAnswers) + 1);
  answer("key 0");
  EXPECT_EQ(reads_, static_cast<int>(ReadCache::kMaxAnswers) + 1);
  answer("key 1");  // the least recently used went
  EXPECT_EQ(reads_, static_cast<int>(ReadCache::kMaxAnswers) + 2);
}

// What each kind of source keeps its answer through. Table d holds rows in
// groups "a" and "b" of its watched column g; table t is another table.
TEST_F(ReadCacheTest, DropsOnlyTheAnswersACommitChanged) {
  write("CREATE TABLE d (id INTEGER PRIMARY KEY, g TEXT NOT NULL, v TEXT)");
  write("INSERT INTO d (g, v) VALUES ('a', '1'), ('b', '1')");
  ASSERT_TRUE(pool_->watch("d", "g"));
  struct Source {
    std::string key;
    ReadFrom from;
  };
  const std::vector<Source> sources{{"all of d", ReadFrom::table("d")},
                                    {"d's membership", ReadFrom::membership("d")},
                                    {"group a", ReadFrom::group("d", "a")},
                                    {"group b", ReadFrom::group("d", "b")},
                                    {"all of t", ReadFrom::table("t")}};
  std::map<std::string, int> reads;
  auto read_all = [&] {
    for (const Source& source : sources) {
      auto got = cache_.answer(*pool_, source.key, {source.from}, [&]() -> Result<std::string> {
        ++reads[source.key];
        return source.key;
      });
      ASSERT_TRUE(got);
    }
  };
  struct Step {
    std::string sql;
    std::set<std::string> dropped;
  };
  for (const Step& step : std::vector<Step>{
           {"INSERT INTO t VALUES (1)", {"all of t"}},
           {"UPDATE d SET v = '2' WHERE g = 'a'", {"all of d", "group a"}},
           {"INSERT INTO d (g, v) VALUES ('b', '3')", {"all of d", "d's membership", "group b"}},
           {"DELETE FROM d WHERE g = 'a'", {"all of d", "d's membership", "group a"}},
           {"UPDATE d SET g = 'a' WHERE v = '3'",
            {"all of d", "d's membership", "group a", "group b"}},
           {"INSERT OR REPLACE INTO d (id, g, v) SELECT id, 'a', '4' FROM d WHERE v = '3'",
            {"all of d", "d's membership", "group a"}},
           // Rolled back: nothing changed.
           {"BEGIN; UPDATE d SET v = '5'; ROLLBACK", {}},
           // Two statements in one transaction count as one commit of both.
           {"BEGIN; UPDATE d SET v = '6' WHERE g = 'b'; INSERT INTO t VALUES (2); COMMIT",
            {"all of d", "group b", "all of t"}},
           // A schema change is no row change the log can place: all go.
           {"CREATE TABLE e (x)", {"all of d", "d's membership", "group a", "group b", "all of t"}},
       }) {
    read_all();
    const std::map<std::string, int> before = reads;
    write(step.sql.c_str());
    read_all();
    for (const Source& source : sources) {
      EXPECT_EQ(reads[source.key] - before.at(source.key), step.dropped.contains(source.key))
          << step.sql << ": " << source.key;
    }
  }
}

// Past ChangeLog::kMaxGroupsPerCommit groups in one commit the whole table
// counts as changed, as when it is rebuilt.
TEST_F(ReadCacheTest, ACommitOfManyGroupsDropsEveryGroup) {
  write("CREATE TABLE d (id INTEGER PRIMARY KEY, g TEXT NOT NULL)");
  ASSERT_TRUE(pool_->watch("d", "g"));
  int reads = 0;
  auto group_a = [&] {
    return cache_.answer(*pool_, "a", {ReadFrom::group("d", "a")},
                         [&]() -> Result<std::string> { return std::to_string(++reads); });
  };
  ASSERT_TRUE(group_a());
  write(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
      "INSERT INTO d (g) SELECT 'g' || i FROM n");
  ASSERT_TRUE(group_a());
  EXPECT_EQ(reads, 2);
  write("INSERT INTO d (g) VALUES ('b')");
  ASSERT_TRUE(group_a());
  EXPECT_EQ(reads, 2);
}

TEST_F(ReadCacheTest, WatchingNeedsTheColumn) {
  auto watched = pool_->watch("t", "nothing");
  ASSERT_FALSE(watched);
  EXPECT_EQ(watched.error().message(), "the table \"t\" has no column \"nothing\"");
}

}  // namespace
}  // namespace pelr::readmodel
