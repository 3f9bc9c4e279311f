/*
 * Builds the SQL that creates a store's tables and indexes and runs it on one pooled connection.
 * Constant texts pass through with_name, which puts the store name in, and then append_pieces,
 * which cuts them into single statements. The order matters: the common text creates the tables on
 * which the dialect's own index is built. The statements run one by one inside a transaction, and
 * success is reported only after its commit.
 */
#include "store/schema.h"

#include "store/errors.h"
#include "store/sql_transaction.h"

namespace pelr::store {

namespace {

// No ";" may appear in a comment: the texts are split at every one.
constexpr std::string_view kCommonSchema = R"sql(
-- Versions are BIGINT rather than INTEGER because they are bound and read as
-- 64-bit integers: PostgreSQL's INTEGER is 32 bits wide and refuses such a value,
-- while SQLite gives both names integer affinity, so BIGINT serves both.
CREATE TABLE IF NOT EXISTS "{{name}}_streams" (
    id TEXT PRIMARY KEY,
    last_version BIGINT NOT NULL,
    last_updated_utc TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS "{{name}}_events" (
    id TEXT PRIMARY KEY,
    correlation_id TEXT,
    causation_id TEXT,
    stream_id TEXT NOT NULL,
    version BIGINT NOT NULL,
    name TEXT NOT NULL,
    data TEXT NOT NULL,
    metadata TEXT,
    created_utc TEXT NOT NULL,
    UNIQUE(stream_id, version)
);

CREATE INDEX IF NOT EXISTS "{{name}}_events_correlation_id" ON "{{name}}_events" (correlation_id);

CREATE INDEX IF NOT EXISTS "{{name}}_events_causation_id" ON "{{name}}_events" (causation_id);
)sql";

// The last statement needs no semicolon, because append_pieces also takes the end of the text as
// the end of a piece.
constexpr std::string_view kSqliteSchema = R"sql(
-- Streams are listed by id prefix with LIKE and the prefix followed by "%".
-- SQLite's LIKE folds ASCII case, and it narrows such a match to a range of an
-- index only when that index compares ids as NOCASE does: the primary key
-- compares them byte for byte, so without this index every listing by prefix
-- scans every stream of the store.
CREATE INDEX IF NOT EXISTS "{{name}}_streams_id_nocase" ON "{{name}}_streams" (id COLLATE NOCASE)
)sql";

constexpr std::string_view kPostgresSchema = R"sql(
-- Streams are listed by id prefix with LIKE and the prefix followed by "%".
-- PostgreSQL uses a B-tree index for such a match only under the C or POSIX
-- collation or with text_pattern_ops: without this index every listing by
-- prefix scans the whole table.
CREATE INDEX IF NOT EXISTS "{{name}}_streams_id_prefix" ON "{{name}}_streams" (id text_pattern_ops);
)sql";

// For a store named notes, "{{name}}_streams" becomes "notes_streams". The search goes on behind
// each placeholder in the source text, so an inserted name is not itself searched. The name goes
// in exactly as given, between the double quotes of the SQL, and before the split at semicolons,
// so it must contain neither character.
std::string with_name(std::string_view text, std::string_view store_name) {
  constexpr std::string_view kPlaceholder = "{{name}}";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(kPlaceholder, from)) != std::string_view::npos;
       from = at + kPlaceholder.size()) {
    out.append(text.substr(from, at - from));
    out.append(store_name);
  }
  out.append(text.substr(from));
  return out;
}

void append_pieces(std::vector<std::string>& out, std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\r\n";
  std::size_t from = 0;
  for (;;) {
    std::size_t end = text.find(';', from);
    // Without a further semicolon the length is npos, which takes all that is left. The text "a; b
    // ;" gives "a" and "b"; the empty rest behind the last semicolon is dropped below.
    std::string_view piece = text.substr(from, end == std::string_view::npos ? end : end - from);
    std::size_t first = piece.find_first_not_of(kWhiteSpace);
    if (first != std::string_view::npos) {
      std::size_t last = piece.find_last_not_of(kWhiteSpace);
      out.emplace_back(piece.substr(first, last - first + 1));
    }
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
}

}  // namespace

std::vector<std::string> schema_statements(SqlDialect dialect, std::string_view store_name) {
  std::vector<std::string> statements;
  // The string from with_name is a temporary that lives until this call ends, which is long enough
  // because append_pieces copies each piece into the list.
  append_pieces(statements, with_name(kCommonSchema, store_name));
  append_pieces(
      statements,
      with_name(dialect == SqlDialect::kPostgres ? kPostgresSchema : kSqliteSchema, store_name));
  return statements;
}

Result<void> create_event_store_schema(const SqlPool& pool, SqlDialect dialect,
                                       std::string_view store_name) {
  Result<std::unique_ptr<SqlConnection>> connection = pool.acquire();
  if (!connection) return fail(database_error(connection.error()));
  // Declared after the connection it refers to, so on every return it is destroyed first, while
  // the connection still exists.
  Result<SqlTransaction> transaction = SqlTransaction::begin(**connection, dialect);
  if (!transaction) return fail(database_error(transaction.error()));
  for (const std::string& statement : schema_statements(dialect, store_name)) {
    Result<void> done = (*connection)->execute(statement);
    // Returning here skips the commit, so the statements that already ran are not kept.
    if (!done) return fail(database_error(done.error()));
  }
  Result<void> committed = transaction->commit();
  if (!committed) return fail(database_error(committed.error()));
  return {};
}

}  // namespace pelr::store
