// Opening a store: the name rules, the database URL, the dialect switch and
// the schema.

#include <fmt/format.h>
#include <sys/stat.h>

#include <filesystem>

#include "store/database_url.h"
#include "store/schema.h"
#include "store/store_name.h"
#include "store_test_support.h"

namespace pelr::store::testing {
namespace {

// Checks what happens between a name and a URL and an opened store. The plain tests cover the
// steps that need no database: validating the name, parsing the SQLite URL, choosing the dialect,
// numbering placeholders and producing the schema statements. The fixture tests then open stores
// and read the result back from the database's own catalog, first on both backends, then for
// behaviour that belongs to one of them. Order matters in opening: the name is checked before
// anything is connected, and a schema that fails part way must leave nothing new behind.
TEST(StoreName, RulesAndMessages) {
  const std::string start = "Store name must start with a letter or underscore, got: ";
  const std::string contains =
      "Store name may only contain letters, digits, and underscores, got: ";
  struct Case {
    std::string name;
    std::string error;  // empty when the name is accepted
  };
  // The message quotes a whole character, not a byte: "é" takes two bytes in UTF-8 but appears
  // complete. A newline and a single quote are escaped inside the quotes, while a double quote is
  // shown as it is.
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
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on a valid result.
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
  for (const Case& c : std::vector<Case>{
           {"sqlite:///data/pellarion-events.sqlite3?mode=rwc", "/data/pellarion-events.sqlite3",
            true, ""},
           {"sqlite://rel/db.sqlite3", "rel/db.sqlite3", false, ""},
           {"sqlite:db.sqlite3?mode=rw", "db.sqlite3", false, ""},
           {"sqlite:///a%3Fb%25c%20d?mode=rwc", "/a?b%c d", true, ""},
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

// The rewriting is purely textual and does not look at quotes: in "a = '?' AND b = ?" the quoted
// mark takes $1 and the real one $2. SQL meant for both dialects must therefore carry a literal
// question mark as a bound value. Numbering restarts with each call, and the row of eleven marks
// covers numbers of two digits. SQLite text comes back unchanged.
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
  ASSERT_EQ(sqlite.size(), 5u);
  ASSERT_EQ(postgres.size(), 5u);
  // The tables and the two event indexes are common SQL; only the fifth statement, the prefix
  // index, depends on the dialect.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sqlite[i], postgres[i]);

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
  EXPECT_TRUE(sqlite[4].starts_with("--"));
  // SQLite's LIKE ignores ASCII case by default, so it can use an index for a prefix only if that
  // index is collated NOCASE.
  EXPECT_TRUE(sqlite[4].ends_with(
      "CREATE INDEX IF NOT EXISTS \"pellarion_streams_id_nocase\" ON \"pellarion_streams\" (id "
      "COLLATE NOCASE)"));
  EXPECT_TRUE(postgres[4].starts_with("--"));
  // With text_pattern_ops PostgreSQL can use the index for LIKE 'prefix%' whatever the database's
  // collation; an ordinary text index serves that only under the C collation.
  EXPECT_TRUE(postgres[4].ends_with(
      "CREATE INDEX IF NOT EXISTS \"pellarion_streams_id_prefix\" ON \"pellarion_streams\" (id "
      "text_pattern_ops)"));

  // The first check finds a placeholder left unfilled, the second a store name put in twice.
  for (const std::string& statement : postgres) {
    EXPECT_EQ(statement.find("{{name}}"), std::string::npos);
    EXPECT_EQ(statement.find("pellarion_pellarion"), std::string::npos);
  }
  // A name that starts with an underscore is filled in just as plainly, without an extra separator
  // in front.
  EXPECT_NE(schema_statements(SqlDialect::kSqlite, "_x")[1].find("\"_x_events\""),
            std::string::npos);
}

class OpenStore : public StoreTest {
 protected:
  // Every table and index of the store's database (or schema) with its
  // definition.
  std::vector<std::string> schema_rows() {
    // On PostgreSQL the rows are limited to the current schema, so objects elsewhere on the server
    // do not count. On SQLite the indexes made for constraints have a NULL sql, and joining NULL
    // with || would make the whole row NULL, hence the coalesce.
    return column(postgres() ? "SELECT tablename || ' ' || indexname || ' ' || indexdef FROM "
                               "pg_indexes WHERE schemaname = current_schema() UNION ALL "
                               "SELECT tablename FROM pg_tables WHERE schemaname = "
                               "current_schema() ORDER BY 1"
                             : "SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM "
                               "sqlite_master ORDER BY name");
  }

  // "name type nullable" for each column of `table`, in order.
  std::vector<std::string> columns_of(std::string_view table) {
    // The format string is picked at run time, so fmt::runtime is needed to pass fmt's
    // compile-time check. Upper-casing PostgreSQL's type names lets one expected list serve both
    // databases. SQLite's notnull flag can be 0 for a primary key column, so pk is counted as not
    // nullable too. The table name is pasted into the SQL as it is; pass literals.
    return column(fmt::format(
        fmt::runtime(
            postgres()
                ? "SELECT column_name || ' ' || upper(data_type) || ' ' || is_nullable FROM "
                  "information_schema.columns WHERE table_schema = current_schema() AND "
                  "table_name = '{}' ORDER BY ordinal_position"
                : "SELECT name || ' ' || type || ' ' || CASE WHEN \"notnull\" OR pk THEN 'NO' "
                  "ELSE 'YES' END FROM pragma_table_info('{}')"),
        table));
  }

  // The store's own indexes, not those of its keys and UNIQUE constraints.
  std::vector<std::string> indexes() {
    // PostgreSQL names the indexes of its constraints with an ending of _pkey or _key, which the
    // pattern leaves out; a store index whose name ended in "key" would vanish from this list as
    // well. SQLite marks such indexes by a NULL sql instead.
    return column(postgres() ? "SELECT indexname FROM pg_indexes WHERE schemaname = "
                               "current_schema() AND indexname NOT LIKE '%key' ORDER BY 1"
                             : "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS "
                               "NOT NULL ORDER BY 1");
  }
};

PELR_ON_BOTH_DATABASES(OpenStore);

TEST_P(OpenStore, CreatesTheTablesAndIndexesOfItsDialect) {
  EXPECT_EQ(store_->name(), "pellarion");
  EXPECT_EQ(store_->dialect(), dialect());
  EXPECT_EQ(columns_of("pellarion_streams"),
            (std::vector<std::string>{"id TEXT NO", "last_version BIGINT NO",
                                      "last_updated_utc TEXT NO"}));
  EXPECT_EQ(
      columns_of("pellarion_events"),
      (std::vector<std::string>{"id TEXT NO", "correlation_id TEXT YES", "causation_id TEXT YES",
                                "stream_id TEXT NO", "version BIGINT NO", "name TEXT NO",
                                "data TEXT NO", "metadata TEXT YES", "created_utc TEXT NO"}));
  // And the one that serves listings by prefix, each dialect its own.
  std::vector<std::string> expected_indexes{"pellarion_events_causation_id",
                                            "pellarion_events_correlation_id"};
  // Appending keeps the list sorted, as indexes() returns it: "pellarion_events_..." comes before
  // "pellarion_streams_...".
  expected_indexes.push_back(postgres() ? "pellarion_streams_id_prefix"
                                        : "pellarion_streams_id_nocase");
  EXPECT_EQ(indexes(), expected_indexes);
  if (postgres()) {
    // PostgreSQL writes the schema into the index definition, so the expected text has to ask for
    // the current one.
    EXPECT_EQ(column("SELECT indexdef FROM pg_indexes WHERE indexname = "
                     "'pellarion_streams_id_prefix' AND schemaname = current_schema()"),
              std::vector<std::string>{fmt::format(
                  "CREATE INDEX pellarion_streams_id_prefix ON {}.pellarion_streams USING btree "
                  "(id text_pattern_ops)",
                  column("SELECT current_schema()").at(0))});
  }
  // UNIQUE(stream_id, version) is enforced.
  exec("INSERT INTO pellarion_events VALUES ('a', NULL, NULL, 's', 0, 'n', '{}', NULL, 't')");
  // The two rows differ in id but share stream 's' and version 0, so it is the pair that refuses
  // the second.
  EXPECT_FALSE(raw().execute(
      "INSERT INTO pellarion_events VALUES ('b', NULL, NULL, 's', 0, 'n', '{}', NULL, 't')"));
}

TEST_P(OpenStore, OpeningAgainChangesNothing) {
  std::vector<std::string> before = schema_rows();
  ASSERT_FALSE(before.empty());
  // The fixture's store is still held while this one opens, so the schema statements run against
  // tables already in use. Comparing full definitions would also reveal an index that was dropped
  // and made differently.
  Result<std::shared_ptr<SqlEventStore>> again =
      open_event_store(url(), "pellarion", kBroadcastCapacity, clock_);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(schema_rows(), before);
}

TEST_P(OpenStore, AFailingSchemaStatementLeavesNoTableBehind) {
  // A store named "other" beside "pellarion", whose events table is already
  // there without the columns its indexes need: the streams table created
  // before the failing index is rolled back with it.
  exec("CREATE TABLE other_events (x BIGINT)");
  // CREATE TABLE IF NOT EXISTS passes over the existing other_events, whatever its columns. The
  // first statement to fail is thus the index on correlation_id, after other_streams has been
  // created.
  Result<std::shared_ptr<SqlEventStore>> opened =
      open_event_store(url(), "other", kBroadcastCapacity, clock_);
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().is(EventStoreError::kDatabase));
  // The column named in the message confirms that the failure came from the index and not from an
  // earlier statement.
  EXPECT_EQ(opened.error().message(), postgres() ? "column \"correlation_id\" does not exist"
                                                 : "no such column: correlation_id");
  // Only the table that was there before.
  EXPECT_EQ(column(postgres() ? "SELECT relname FROM pg_class WHERE relname LIKE 'other\\_%' "
                                "AND relnamespace = current_schema()::regnamespace"
                              : "SELECT name FROM sqlite_master WHERE name LIKE 'other\\_%' "
                                "ESCAPE '\\'"),
            std::vector<std::string>{"other_events"});
}

// What only the SQLite file has: its mode, its durability, its URL.
class SqliteFile : public StoreTest {};
// Only the SQLite backend is listed, so these tests have no PostgreSQL run; path() and file modes
// mean something for a file alone.
INSTANTIATE_TEST_SUITE_P(Databases, SqliteFile, ::testing::Values(Backend::kSqlite), backend_name);

TEST_P(SqliteFile, DatabaseIsPrivateAndCommitsDurably) {
  struct stat info {};
  ASSERT_EQ(::stat(path().c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The synchronous setting belongs to a connection and is not stored in the file, so it must be
  // read on a connection the store itself hands out.
  Result<std::unique_ptr<SqlConnection>> connection = store_->connection();
  ASSERT_TRUE(connection);
  Result<std::unique_ptr<SqlStatement>> mode = (*connection)->prepare("PRAGMA synchronous");
  ASSERT_TRUE(mode && (*mode)->step().value_or(false));
  EXPECT_EQ((*mode)->column_int64(0), 2);  // FULL
}

TEST_P(SqliteFile, FailuresOfOpening) {
  // A bad name fails before anything is connected: no file appears.
  std::string untouched = dir_.file("untouched.sqlite3");
  // The URL carries mode=rwc, which would create the file on connecting; its absence afterwards
  // proves that the name was checked first.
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
  // mode=rwc lets SQLite create the file but not the folder above it.
  EXPECT_EQ(unreachable.error().message(), "unable to open database file");

  // Without mode=rwc a missing file is not created.
  Result<std::shared_ptr<SqlEventStore>> missing =
      open_event_store("sqlite://" + untouched, "pellarion", kBroadcastCapacity, clock_);
  // The path is the one from the first step, which must not have left a file there, or this
  // opening would find one.
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(EventStoreError::kDatabase));
  EXPECT_FALSE(std::filesystem::exists(untouched));
}

// What only the PostgreSQL server has: a server to reach.
class PostgresServer : public StoreTest {};
INSTANTIATE_TEST_SUITE_P(Databases, PostgresServer, ::testing::Values(Backend::kPostgres),
                         backend_name);

TEST_P(PostgresServer, BothSchemesReachItAndFailuresAreTheDatabases) {
  // "postgres:" is the other spelling of the scheme.
  std::string other_scheme = url();
  // Replaces the first eleven characters, so url() has to begin with "postgresql:".
  other_scheme.replace(0, std::string_view("postgresql:").size(), "postgres:");
  Result<std::shared_ptr<SqlEventStore>> again =
      open_event_store(other_scheme, "pellarion", kBroadcastCapacity, clock_);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ((*again)->dialect(), SqlDialect::kPostgres);

  // A bad name fails before anything is connected.
  Result<std::shared_ptr<SqlEventStore>> bad_name = open_event_store(
      "postgresql:///nowhere?host=/nonexistent", "1abc", kBroadcastCapacity, clock_);
  ASSERT_FALSE(bad_name);
  // Had a connection been tried first, this unreachable host would have given kDatabase, as it
  // does below with a good name.
  EXPECT_TRUE(bad_name.error().is(EventStoreError::kInvalidStoreName));

  // No server listens there: libpq's own message, which names the socket.
  Result<std::shared_ptr<SqlEventStore>> unreachable = open_event_store(
      "postgresql:///nowhere?host=/nonexistent", "pellarion", kBroadcastCapacity, clock_);
  ASSERT_FALSE(unreachable);
  EXPECT_TRUE(unreachable.error().is(EventStoreError::kDatabase));
  // A host that starts with a slash is a socket directory to libpq, and 5432 is its default port,
  // so the text holds unless PGPORT sets another. Only the beginning is compared, because the
  // reason that follows comes from the operating system.
  EXPECT_TRUE(unreachable.error().message().starts_with(
      "connection to server on socket \"/nonexistent/.s.PGSQL.5432\" failed: "))
      << unreachable.error().message();

  // A database that does not exist on a server that does.
  std::string missing = url();
  // Relies on url() naming the database "postgres" followed by a query. Without that part find
  // returns npos and replace throws std::out_of_range.
  missing.replace(missing.find("/postgres?"), std::string("/postgres?").size(), "/missing?");
  Result<std::shared_ptr<SqlEventStore>> no_database =
      open_event_store(missing, "pellarion", kBroadcastCapacity, clock_);
  ASSERT_FALSE(no_database);
  EXPECT_TRUE(no_database.error().is(EventStoreError::kDatabase));
  // libpq puts details of the connection in front of the server's message, so only the end is
  // compared.
  EXPECT_TRUE(no_database.error().message().ends_with("database \"missing\" does not exist"))
      << no_database.error().message();
}

}  // namespace
}  // namespace pelr::store::testing
