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
  auto commits = std::make_shared<std::atomic<std::uint64_t>>(0);
  options.connection.commits = commits;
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
  return Pool(std::move(*pool), std::move(commits));
}

}  // namespace pelr::base::sqlite
