// Opening a store: the name rules, the database URL, the dialect switch and
// the schema.

#include <sys/stat.h>

#include <filesystem>

#include "store/database_url.h"
#include "store/schema.h"
#include "store/store_name.h"
#include "store_test_support.h"

namespace pelr::store::testing {
namespace {

TEST(StoreName, RulesAndMessages) {
  const std::string start = "Store name must start with a letter or underscore, got: ";
  const std::string contains =
      "Store name may only contain letters, digits, and underscores, got: ";
  struct Case {
    std::string name;
    std::string error;  // empty when the name is accepted
  };
  for (const Case& c : std::vector<Case>{
           {"pellarion", ""},
           {"_x", ""},
           {"a1_b", ""},
           {"Z", ""},
           {"", "Store name cannot be empty"},
           {"1abc", start + "'1'"},
           {"ab-c", contains + "'-'"},
           {"a b", contains + "' '"},
           {"é", start + "'é'"},
           {"aé", contains + "'é'"},
           {"a\nb", contains + "'\\n'"},
           {"a'b", contains + "'\\''"},
           {"a\"b", contains + "'\"'"},
           {"-a-b", start + "'-'"},  // the first offending character alone
       }) {
    Result<void> valid = validate_store_name(c.name);
    if (c.error.empty()) {
      EXPECT_TRUE(valid) << c.name << ": " << valid.error().message();
    } else {
      ASSERT_FALSE(valid) << c.name;
      EXPECT_TRUE(valid.error().is(EventStoreError::kInvalidStoreName));
      EXPECT_EQ(valid.error().message(), c.error);
    }
  }
}

TEST(DatabaseUrl, SqliteUrlsAndRefusals) {
  struct Case {
    std::string url;
    std::string path;   // expected path, when accepted
    bool create;        // expected create flag, when accepted
    std::string error;  // the refusal, else empty
  };
  const std::string postgres =
      "PostgreSQL databases cannot be opened: no PostgreSQL driver is built into this program";
  for (const Case& c : std::vector<Case>{
           {"sqlite:///data/pellarion-events.sqlite3?mode=rwc", "/data/pellarion-events.sqlite3",
            true, ""},
           {"sqlite://rel/db.sqlite3", "rel/db.sqlite3", false, ""},
           {"sqlite:db.sqlite3?mode=rw", "db.sqlite3", false, ""},
           {"sqlite:///a%3Fb%25c%20d?mode=rwc", "/a?b%c d", true, ""},
           {"postgres://localhost/events", "", false, postgres},
           {"postgresql://localhost/events", "", false, postgres},
           {"Postgres://localhost/events", "", false,
            "the database URL must begin with \"sqlite:\""},
           {"sqlite://x?mode=ro", "", false,
            "the database URL parameter \"mode=ro\" is not supported (only mode=rwc and mode=rw "
            "are)"},
           {"sqlite://x?mode=rwc&cache=shared", "", false,
            "the database URL parameter \"cache=shared\" is not supported (only mode=rwc and "
            "mode=rw are)"},
           {"sqlite://?mode=rwc", "", false, "the database URL names no file"},
           {"sqlite::memory:", "", false,
            "the event store cannot be kept in an in-memory database"},
           {"sqlite:///tmp/a%00b", "", false, "the database URL's path holds a NUL character"},
           {"sqlite://a%2", "", false,
            "the database URL has a \"%\" that is not followed by two hexadecimal digits"},
       }) {
    Result<SqliteLocation> location = parse_sqlite_url(c.url);
    if (c.error.empty()) {
      ASSERT_TRUE(location) << c.url << ": " << location.error().message();
      EXPECT_EQ(*location, (SqliteLocation{c.path, c.create})) << c.url;
    } else {
      ASSERT_FALSE(location) << c.url;
      EXPECT_TRUE(location.error().is(EventStoreError::kDatabase));
      EXPECT_EQ(location.error().message(), c.error);
    }
  }
}

TEST(Dialect, ChosenFromTheUrlWithExactCase) {
  EXPECT_EQ(dialect_for_url("postgres://h/db"), SqlDialect::kPostgres);
  EXPECT_EQ(dialect_for_url("postgresql://h/db"), SqlDialect::kPostgres);
  EXPECT_EQ(dialect_for_url("postgres:db"), SqlDialect::kPostgres);
  EXPECT_EQ(dialect_for_url("Postgres://h/db"), SqlDialect::kSqlite);
  EXPECT_EQ(dialect_for_url("pg://h/db"), SqlDialect::kSqlite);
  EXPECT_EQ(dialect_for_url("sqlite://x?mode=rwc"), SqlDialect::kSqlite);
}

TEST(Dialect, PostgresNumbersEveryPlaceholderPerStatement) {
  struct Case {
    SqlDialect dialect;
    std::string in;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {SqlDialect::kPostgres, "WHERE a = ? AND b = ?", "WHERE a = $1 AND b = $2"},
           {SqlDialect::kPostgres, "WHERE a = ?", "WHERE a = $1"},  // starts again at $1
           {SqlDialect::kPostgres, "WHERE a = '?' AND b = ?", "WHERE a = '$1' AND b = $2"},
           {SqlDialect::kPostgres, "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)"},
           {SqlDialect::kPostgres, "SELECT 1", "SELECT 1"},
           {SqlDialect::kSqlite, "WHERE a = ? AND b = '?'", "WHERE a = ? AND b = '?'"},
       }) {
    EXPECT_EQ(rewrite_placeholders(c.dialect, c.in), c.out);
  }
}

TEST(Schema, StatementsPerDialect) {
  std::vector<std::string> sqlite = schema_statements(SqlDialect::kSqlite, "pellarion");
  std::vector<std::string> postgres = schema_statements(SqlDialect::kPostgres, "pellarion");
  ASSERT_EQ(sqlite.size(), 4u);
  ASSERT_EQ(postgres.size(), 5u);
  for (std::size_t i = 0; i < sqlite.size(); ++i) EXPECT_EQ(sqlite[i], postgres[i]);

  // Comments travel with the statement after them; names are quoted identifiers.
  EXPECT_TRUE(sqlite[0].starts_with("--"));
  EXPECT_NE(sqlite[0].find("CREATE TABLE IF NOT EXISTS \"pellarion_streams\" ("),
            std::string::npos);
  EXPECT_NE(sqlite[1].find("CREATE TABLE IF NOT EXISTS \"pellarion_events\" ("), std::string::npos);
  EXPECT_NE(sqlite[1].find("UNIQUE(stream_id, version)"), std::string::npos);
  EXPECT_EQ(sqlite[2],
            "CREATE INDEX IF NOT EXISTS \"pellarion_events_correlation_id\" ON "
            "\"pellarion_events\" (correlation_id)");
  EXPECT_EQ(sqlite[3],
            "CREATE INDEX IF NOT EXISTS \"pellarion_events_causation_id\" ON "
            "\"pellarion_events\" (causation_id)");
  EXPECT_TRUE(postgres[4].starts_with("--"));
  EXPECT_TRUE(postgres[4].ends_with(
      "CREATE INDEX IF NOT EXISTS \"pellarion_streams_id_prefix\" ON \"pellarion_streams\" (id "
      "text_pattern_ops)"));

  for (const std::string& statement : postgres) {
    EXPECT_EQ(statement.find("{{name}}"), std::string::npos);
    EXPECT_EQ(statement.find("pellarion_pellarion"), std::string::npos);
  }
  EXPECT_NE(schema_statements(SqlDialect::kSqlite, "_x")[1].find("\"_x_events\""),
            std::string::npos);
}

class OpenStore : public StoreTest {
 protected:
  std::vector<std::string> schema_rows() {
    return column(
        "SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master "
        "ORDER BY name");
  }

  // "name type notnull pk" for each column of `table`, in order.
  std::vector<std::string> columns_of(std::string_view table) {
    return column(
        "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || pk FROM "
        "pragma_table_info('" +
        std::string(table) + "')");
  }
};

TEST_F(OpenStore, CreatesTheTablesAndIndexesOfTheSqliteDialect) {
  EXPECT_EQ(store_->name(), "pellarion");
  EXPECT_EQ(store_->dialect(), SqlDialect::kSqlite);
  EXPECT_EQ(columns_of("pellarion_streams"),
            (std::vector<std::string>{"id TEXT 0 1", "last_version BIGINT 1 0",
                                      "last_updated_utc TEXT 1 0"}));
  EXPECT_EQ(
      columns_of("pellarion_events"),
      (std::vector<std::string>{"id TEXT 0 1", "correlation_id TEXT 0 0", "causation_id TEXT 0 0",
                                "stream_id TEXT 1 0", "version BIGINT 1 0", "name TEXT 1 0",
                                "data TEXT 1 0", "metadata TEXT 0 0", "created_utc TEXT 1 0"}));
  EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                   "ORDER BY name"),
            (std::vector<std::string>{"pellarion_events_causation_id",
                                      "pellarion_events_correlation_id"}));
  EXPECT_TRUE(
      column("SELECT name FROM sqlite_master WHERE name = 'pellarion_streams_id_prefix'").empty());
  // UNIQUE(stream_id, version) is enforced.
  exec("INSERT INTO pellarion_events VALUES ('a', NULL, NULL, 's', 0, 'n', '{}', NULL, 't')");
  EXPECT_FALSE(raw().execute(
      "INSERT INTO pellarion_events VALUES ('b', NULL, NULL, 's', 0, 'n', '{}', NULL, 't')"));
}

TEST_F(OpenStore, OpeningAgainChangesNothing) {
  std::vector<std::string> before = schema_rows();
  Result<std::shared_ptr<SqlEventStore>> again =
      open_event_store(url(), "pellarion", kBroadcastCapacity, clock_);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(schema_rows(), before);
}

TEST_F(OpenStore, DatabaseIsPrivateAndCommitsDurably) {
  struct stat info {};
  ASSERT_EQ(::stat(path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  Result<base::sqlite::PooledConnection> connection = store_->connection();
  ASSERT_TRUE(connection);
  Result<base::sqlite::Statement> mode = (*connection)->prepare("PRAGMA synchronous");
  ASSERT_TRUE(mode && mode->step().value_or(false));
  EXPECT_EQ(mode->column_int64(0), 2);  // FULL
}

TEST_F(OpenStore, FailuresOfOpening) {
  // A bad name fails before anything is connected: no file appears.
  std::string untouched = dir_.file("untouched.sqlite3");
  Result<std::shared_ptr<SqlEventStore>> bad_name =
      open_event_store("sqlite://" + untouched + "?mode=rwc", "1abc", kBroadcastCapacity, clock_);
  ASSERT_FALSE(bad_name);
  EXPECT_TRUE(bad_name.error().is(EventStoreError::kInvalidStoreName));
  EXPECT_FALSE(std::filesystem::exists(untouched));

  // A folder that does not exist: the SQL layer's own message.
  Result<std::shared_ptr<SqlEventStore>> unreachable =
      open_event_store("sqlite://" + dir_.file("missing/events.sqlite3") + "?mode=rwc", "pellarion",
                       kBroadcastCapacity, clock_);
  ASSERT_FALSE(unreachable);
  EXPECT_TRUE(unreachable.error().is(EventStoreError::kDatabase));
  EXPECT_EQ(unreachable.error().message(), "unable to open database file");

  // Without mode=rwc a missing file is not created.
  Result<std::shared_ptr<SqlEventStore>> missing =
      open_event_store("sqlite://" + untouched, "pellarion", kBroadcastCapacity, clock_);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(EventStoreError::kDatabase));
  EXPECT_FALSE(std::filesystem::exists(untouched));

  // The dialect switch knows PostgreSQL, but no driver is built in.
  Result<std::shared_ptr<SqlEventStore>> postgres =
      open_event_store("postgres://localhost/events", "pellarion", kBroadcastCapacity, clock_);
  ASSERT_FALSE(postgres);
  EXPECT_TRUE(postgres.error().is(EventStoreError::kDatabase));
  EXPECT_EQ(postgres.error().message(),
            "PostgreSQL databases cannot be opened: no PostgreSQL driver is built into this "
            "program");
}

TEST_F(OpenStore, AFailingSchemaStatementLeavesNoTableBehind) {
  std::string other = dir_.file("other.sqlite3");
  {
    Result<base::sqlite::Connection> connection = base::sqlite::Connection::open(other, {});
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute("CREATE TABLE other_events_causation_id (x)"));
  }
  Result<std::shared_ptr<SqlEventStore>> opened =
      open_event_store("sqlite://" + other, "other", kBroadcastCapacity, clock_);
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().is(EventStoreError::kDatabase));
  EXPECT_EQ(opened.error().message(), "there is already a table named other_events_causation_id");

  Result<base::sqlite::Connection> connection = base::sqlite::Connection::open(other, {});
  ASSERT_TRUE(connection);
  Result<base::sqlite::Statement> tables = connection->prepare(
      "SELECT count(*) FROM sqlite_master WHERE name LIKE 'other\\_%' ESCAPE '\\'");
  ASSERT_TRUE(tables && tables->step().value_or(false));
  EXPECT_EQ(tables->column_int64(0), 1);  // only the table that was there before
}

}  // namespace
}  // namespace pelr::store::testing
