#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/result.h"
#include "base/sqlite/connection.h"

namespace pelr::base::sqlite {

struct PoolOptions {
  std::string path;              // the database file
  ConnectionOptions connection;  // how each connection is opened
  std::size_t max_connections = 10;
  // How long acquire() waits for a free connection before failing with kTimedOut.
  Clock::Duration acquire_timeout = std::chrono::seconds(30);
  // A connection unused for this long is closed.
  Clock::Duration idle_timeout = std::chrono::minutes(10);
  // A connection open for this long is closed when it next comes back or is picked.
  Clock::Duration max_lifetime = std::chrono::minutes(30);
};

class PooledConnection;

// A pool of connections to one database file, at most `max_connections` open at
// once, opened on demand. A connection is closed once it has been idle for the
// idle time or open for the lifetime of the options (measured on the injected
// clock, and checked whenever a connection is acquired or given back).
//
// - open() opens one connection at once, so a database that cannot be opened or
//   created fails there.
// - acquire() hands out a connection for the caller's exclusive use until the
//   PooledConnection is destroyed. Callers waiting for one are served in arrival
//   order; a caller that waits longer than the acquire time-out gets kTimedOut.
// - Each connection is tested before it is handed out; one found inside a
//   transaction (BEGIN without an end) is rolled back when it comes back, and
//   closed if that fails, so no caller ever receives a connection in the middle
//   of someone else's transaction.
//
// Pool is a cheap handle: copies share one pool, which lives until the last copy
// and the last PooledConnection are gone. Every member is thread-safe.
class Pool {
 public:
  static Result<Pool> open(PoolOptions options, Clock& clock = real_clock());

  Result<PooledConnection> acquire() const;

  // Connections open now (in use or idle), and how many of them are idle.
  std::size_t size() const;
  std::size_t idle() const;

 private:
  struct State;
  friend class PooledConnection;
  explicit Pool(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// A connection borrowed from a Pool; destroying it gives the connection back.
// Finish its statements and transactions first. Move-only; used by one thread at
// a time.
class PooledConnection {
 public:
  PooledConnection(PooledConnection&&) noexcept = default;
  PooledConnection& operator=(PooledConnection&&) = delete;
  ~PooledConnection();

  Connection& operator*() { return connection_; }
  Connection* operator->() { return &connection_; }

 private:
  friend class Pool;
  PooledConnection(std::shared_ptr<Pool::State> pool, Connection connection,
                   Clock::SteadyTime opened_at);

  std::shared_ptr<Pool::State> pool_;  // null once moved from
  Connection connection_;
  Clock::SteadyTime opened_at_;
};

}  // namespace pelr::base::sqlite
