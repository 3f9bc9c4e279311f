#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/connection_pool.h"
#include "base/result.h"
#include "base/sqlite/change_log.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/damage_note.h"

namespace pelr::base::sqlite {

struct PoolOptions {
  std::string path;              // the database file
  ConnectionOptions connection;  // how each connection is opened (the pool logs their commits)
  std::size_t max_connections = 10;
  // How long acquire() waits for a free connection before failing with kTimedOut.
  Clock::Duration acquire_timeout = std::chrono::seconds(30);
  // A connection unused for this long is closed.
  Clock::Duration idle_timeout = std::chrono::minutes(10);
  // A connection open for this long is closed when it next comes back or is picked.
  Clock::Duration max_lifetime = std::chrono::minutes(30);
};

// The error of an acquire that waited longer than the acquire time-out
// (kTimedOut), for pools of connections of this layer.
Error pool_timed_out_error();

// A connection borrowed from a Pool; destroying it gives the connection back.
using PooledConnection = Pooled<Connection>;

// A pool of connections to one database file, with the rules of
// base/connection_pool.h: at most `max_connections` open at once, opened on
// demand, one opened at once by open() (kCannotOpen for a file that cannot be
// opened or created), waiters served in arrival order and failed with
// kTimedOut after the acquire time-out, idle and old connections closed, each
// tested before it is handed out and rolled back when it comes back inside a
// transaction.
//
// Every connection tells the pool's damage note of damage it meets in the
// file (damage_note.h). close() (connection_pool.h) makes acquire() fail with
// kFailed "the database's connections were closed".
//
// Pool is a cheap handle: copies share one pool. Every member is thread-safe.
class Pool : public ConnectionPool<Connection> {
 public:
  static Result<Pool> open(PoolOptions options, Clock& clock = real_clock());

  // How many transactions the pool's connections have committed so far, each
  // counted once the other connections see it. A read that starts after this
  // gave n sees every change counted in n; so when it still gives n later,
  // nothing was written through this pool in between.
  std::uint64_t commits() const { return changes_->commits(); }

  // What those commits changed, table by table (change_log.h).
  const ChangeLog& changes() const { return *changes_; }

  // Notes changes to `table` per value of its column `column` from now on
  // (ChangeLog::watch). Fails when the table has no such column, or with the
  // SQL layer's error.
  Result<void> watch(const std::string& table, std::string_view column) const;

  // What the pool's connections have met of damage in the file.
  DamageNote& damage() const { return *damage_; }

  void close() const;

 private:
  Pool(ConnectionPool<Connection> pool, std::shared_ptr<ChangeLog> changes,
       std::shared_ptr<DamageNote> damage)
      : ConnectionPool<Connection>(std::move(pool)),
        changes_(std::move(changes)),
        damage_(std::move(damage)) {}

  std::shared_ptr<ChangeLog> changes_;
  std::shared_ptr<DamageNote> damage_;
};

}  // namespace pelr::base::sqlite
