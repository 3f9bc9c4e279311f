/*
 * Sets up the generic ConnectionPool for PostgreSQL by supplying how a session is opened and which
 * error a waiter gets on timing out.
 */
#include "base/postgres/pool.h"

#include <utility>

namespace pelr::base::postgres {

Result<Pool> Pool::open(std::string conninfo, PoolLimits limits, Clock& clock) {
  if (limits.max_connections == 0) {
    return fail(PostgresError::kCannotConnect, "a connection pool needs room for one connection",
                SqlState{});
  }
  // The open callback holds its own conninfo, so it can still open sessions after this function
  // has returned.
  PoolSetup<Connection> setup{
      .open = [conninfo = std::move(conninfo)] { return Connection::open(conninfo); },
      .timed_out =
          [] {
            return Error(PostgresError::kTimedOut,
                         "pool timed out while waiting for an open connection", SqlState{});
          },
      .limits = limits};
  Result<ConnectionPool<Connection>> pool =
      ConnectionPool<Connection>::open(std::move(setup), clock);
  if (!pool) return fail(pool.error());
  return Pool(std::move(*pool));
}

}  // namespace pelr::base::postgres
