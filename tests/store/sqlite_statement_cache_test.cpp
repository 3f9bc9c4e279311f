// The SQLite connections of a store keep their prepared statements and lend
// them out again: a statement lent twice at once, or given back half read or
// with values bound, must behave exactly like a freshly prepared one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/scratch_dir.h"
#include "store/sql_pool.h"

namespace pelr::store {
namespace {

constexpr std::string_view kSelect = "SELECT x FROM t ORDER BY x";

class SqliteStatementCache : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pool = open_sqlite_pool(
        "sqlite://" + (dir_.path() / "cache.sqlite3").string() + "?mode=rwc", base::real_clock());
    ASSERT_TRUE(pool) << pool.error().message();
    pool_ = std::move(*pool);
    auto connection = pool_->acquire();
    ASSERT_TRUE(connection);
    ASSERT_TRUE((*connection)->execute("CREATE TABLE t (x INTEGER)"));
    ASSERT_TRUE((*connection)->execute("INSERT INTO t VALUES (1), (2), (3)"));
  }

  std::unique_ptr<SqlConnection> connection() {
    auto connection = pool_->acquire();
    EXPECT_TRUE(connection);
    return std::move(*connection);
  }

  // Steps `statement` to its end and gives the values read.
  static std::vector<std::int64_t> rows(SqlStatement& statement) {
    std::vector<std::int64_t> values;
    for (auto row = statement.step(); row && *row; row = statement.step()) {
      values.push_back(statement.column_int64(0));
    }
    return values;
  }

  pelr::testing::ScratchDir dir_;
  std::unique_ptr<SqlPool> pool_;
};

TEST_F(SqliteStatementCache, OneTextLentTwiceAtOnceRunsTwice) {
  auto c = connection();
  auto first = c->prepare(kSelect);
  ASSERT_TRUE(first);
  ASSERT_TRUE(*(*first)->step());
  EXPECT_EQ((*first)->column_int64(0), 1);
  auto second = c->prepare(kSelect);
  ASSERT_TRUE(second);
  EXPECT_EQ(rows(**second), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(rows(**first), (std::vector<std::int64_t>{2, 3}));
}

TEST_F(SqliteStatementCache, GivenBackHalfReadItStartsAgainOnFreshData) {
  auto reader = connection();
  {
    auto statement = reader->prepare(kSelect);
    ASSERT_TRUE(statement);
    ASSERT_TRUE(*(*statement)->step());
  }
  // Had the statement kept its place, it would also keep its read snapshot
  // and miss this row.
  ASSERT_TRUE(connection()->execute("INSERT INTO t VALUES (4)"));
  auto again = reader->prepare(kSelect);
  ASSERT_TRUE(again);
  EXPECT_EQ(rows(**again), (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST_F(SqliteStatementCache, GivenBackItsBoundValuesAreCleared) {
  auto c = connection();
  {
    auto statement = c->prepare("SELECT ?");
    ASSERT_TRUE(statement);
    ASSERT_TRUE((*statement)->bind_int64(1, 7));
    ASSERT_TRUE(*(*statement)->step());
    EXPECT_EQ((*statement)->column_int64(0), 7);
  }
  auto again = c->prepare("SELECT ?");
  ASSERT_TRUE(again);
  ASSERT_TRUE(*(*again)->step());
  EXPECT_EQ((*again)->column_kind(0), ColumnKind::kNull);
}

TEST_F(SqliteStatementCache, FailuresAreReportedAsBefore) {
  auto c = connection();
  EXPECT_FALSE(c->prepare("SELECT x FROM missing"));
  EXPECT_FALSE(c->execute("SELECT x FROM missing"));
  EXPECT_FALSE(c->prepare("SELECT 1; SELECT 2"));
  EXPECT_TRUE(c->execute("CREATE TABLE u (y); INSERT INTO u VALUES (1)"));
  ASSERT_TRUE(c->execute("BEGIN"));
  EXPECT_TRUE(c->in_transaction());
  ASSERT_TRUE(c->execute("ROLLBACK"));
  EXPECT_FALSE(c->in_transaction());
  EXPECT_FALSE(c->execute("ROLLBACK"));
}

}  // namespace
}  // namespace pelr::store
