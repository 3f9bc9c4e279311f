#include "readmodel/read_cache.h"

#include <gtest/gtest.h>

#include <optional>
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
    auto got = cache_.answer(*pool_, key, [this] { return rows(); });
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
  // A commit that changes nothing the answer shows drops it all the same.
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
  auto racing = cache_.answer(*pool_, "rows", [this]() -> Result<std::string> {
    auto before = rows();
    write("INSERT INTO t VALUES (1)");
    return before;
  });
  ASSERT_TRUE(racing);
  EXPECT_EQ(*racing, "0");
  EXPECT_EQ(answer("rows"), "1");
}

TEST_F(ReadCacheTest, AFailedReadIsPassedOnAndNotKept) {
  auto failed = cache_.answer(*pool_, "rows", []() -> Result<std::string> {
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

}  // namespace
}  // namespace pelr::readmodel
