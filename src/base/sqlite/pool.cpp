/*
 * Builds a pool whose connections share one change log and one damage note, and keeps both beside
 * the pool so they can be read without borrowing a connection. open() creates the two and hands
 * them to the generic pool inside the connection options. watch() borrows a connection to turn a
 * column name into the number the change log works with.
 */
#include "base/sqlite/pool.h"

#include <memory>
#include <utility>

namespace pelr::base::sqlite {

Error pool_timed_out_error() {
  return Error(SqliteError::kTimedOut, "pool timed out while waiting for an open connection",
               SqliteCode{0});
}

Result<Pool> Pool::open(PoolOptions options, Clock& clock) {
  if (options.max_connections == 0) {
    return fail(SqliteError::kCannotOpen, "a connection pool needs room for one connection",
                SqliteCode{0});
  }
  // Both must be in the options before the setup below, whose open function captures a copy of
  // them for every later connection. A log or note the caller put there is replaced.
  auto changes = std::make_shared<ChangeLog>();
  options.connection.changes = changes;
  auto damage = std::make_shared<DamageNote>();
  options.connection.damage = damage;
  PoolSetup<Connection> setup{
      .open = [path = options.path,
               connection = options.connection] { return Connection::open(path, connection); },
      .timed_out = pool_timed_out_error,
      .limits = {.max_connections = options.max_connections,
                 .acquire_timeout = options.acquire_timeout,
                 .idle_timeout = options.idle_timeout,
                 .max_lifetime = options.max_lifetime}};
  Result<ConnectionPool<Connection>> pool =
      ConnectionPool<Connection>::open(std::move(setup), clock);
  if (!pool) return fail(pool.error());
  return Pool(std::move(*pool), std::move(changes), std::move(damage));
}

void Pool::close() const {
  ConnectionPool<Connection>::close(
      Error(SqliteError::kFailed, "the database's connections were closed", SqliteCode{0}));
}

Result<void> Pool::watch(const std::string& table, std::string_view column) const {
  Result<PooledConnection> connection = acquire();
  if (!connection) return fail(connection.error());
  Result<Statement> columns = (*connection)->prepare("SELECT cid, name FROM pragma_table_info(?)");
  if (!columns) return fail(columns.error());
  if (Result<void> bound = columns->bind_text(1, table); !bound) return fail(bound.error());
  // An unknown table yields no rows, so it ends in the same error as a missing column. The early
  // return is fine with rows left: `columns` is declared after `connection`, so it is finalized
  // before the connection goes back.
  for (;;) {
    Result<bool> row = columns->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    if (columns->column_text(1) != column) continue;
    changes_->watch(table, static_cast<int>(columns->column_int64(0)));
    return {};
  }
  return fail(SqliteError::kFailed,
              "the table \"" + table + "\" has no column \"" + std::string(column) + "\"",
              SqliteCode{0});
}

}  // namespace pelr::base::sqlite
