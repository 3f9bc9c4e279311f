#pragma once

#include <string>

#include "base/clock.h"
#include "base/connection_pool.h"
#include "base/postgres/connection.h"
#include "base/result.h"

namespace pelr::base::postgres {

using PooledConnection = Pooled<Connection>;

// A pool of sessions with one PostgreSQL server, with the rules of
// base/connection_pool.h: one session opened at once by open()
// (kCannotConnect when the server cannot be reached), waiters served in
// arrival order and failed with kTimedOut after the acquire time-out, idle and
// old sessions closed, each tested before it is handed out and rolled back
// when it comes back inside a transaction.
//
// Pool is a cheap handle: copies share one pool. Every member is thread-safe.
class Pool : public ConnectionPool<Connection> {
 public:
  // `limits.max_connections` must be at least 1.
  static Result<Pool> open(std::string conninfo, PoolLimits limits = {},
                           Clock& clock = real_clock());

 private:
  explicit Pool(ConnectionPool<Connection> pool) : ConnectionPool<Connection>(std::move(pool)) {}
};

}  // namespace pelr::base::postgres
