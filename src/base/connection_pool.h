#pragma once

// A pool of database connections of one kind, shared by the SQLite and the
// PostgreSQL layers so that both keep the same limits and the same rules:
//
// - open() opens one connection at once, so a database that cannot be reached
//   fails there.
// - acquire() hands out a connection for the caller's exclusive use until the
//   Pooled<C> is destroyed. At most `max_connections` are open at once, opened
//   on demand. Callers waiting for one are served in arrival order; a caller
//   that waits longer than the acquire time-out gets the pool's time-out error.
// - A connection is closed once it has been idle for the idle time or open for
//   the lifetime (measured on the injected clock, and checked whenever a
//   connection is acquired or given back).
// - Each connection is tested before it is handed out (outside any transaction
//   and answering "SELECT 1"); one given back inside a transaction is rolled
//   back, and closed if that fails, so no caller ever receives a connection in
//   the middle of someone else's transaction.
//
// - close() ends the pool for good: it waits until every borrowed connection
//   has come back, closes them all, and from then on acquire() fails with the
//   error close() was given, waiting callers included.
//
// C is a movable connection with `Result<void> execute(std::string_view)` and
// `bool in_transaction() const`; closing is its destructor.
//
// ConnectionPool is a cheap handle: copies share one pool, which lives until the
// last copy and the last Pooled<C> are gone. Every member is thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/result.h"

namespace pelr::base {

struct PoolLimits {
  std::size_t max_connections = 10;
  // How long acquire() waits for a free connection before failing.
  Clock::Duration acquire_timeout = std::chrono::seconds(30);
  // A connection unused for this long is closed.
  Clock::Duration idle_timeout = std::chrono::minutes(10);
  // A connection open for this long is closed when it next comes back or is picked.
  Clock::Duration max_lifetime = std::chrono::minutes(30);
};

template <class C>
struct PoolSetup {
  std::function<Result<C>()> open;   // opens one more connection
  std::function<Error()> timed_out;  // the error of an acquire that waited too long
  PoolLimits limits;
};

template <class C>
class Pooled;

template <class C>
class ConnectionPool {
 public:
  // `setup.limits.max_connections` must be at least 1.
  static Result<ConnectionPool> open(PoolSetup<C> setup, Clock& clock) {
    Result<C> first = setup.open();
    if (!first) return std::unexpected(std::move(first.error()));
    auto state = std::make_shared<State>(std::move(setup), clock);
    Clock::SteadyTime now = clock.steady_now();
    state->idle.push_back({std::move(*first), now, now});
    state->open = 1;
    return ConnectionPool(std::move(state));
  }

  Result<Pooled<C>> acquire() const {
    State& pool = *state_;
    std::vector<C> closing;  // closed after the mutex is released
    std::unique_lock lock(pool.mutex);
    std::uint64_t ticket = pool.next_ticket++;
    pool.waiting.push_back(ticket);
    const PoolLimits& limits = pool.setup.limits;
    Clock::SteadyTime deadline = pool.clock.steady_now() + limits.acquire_timeout;
    auto my_turn = [&] {
      return pool.closed || (pool.waiting.front() == ticket &&
                             (!pool.idle.empty() || pool.open < limits.max_connections));
    };
    for (;;) {
      const bool turn = pool.clock.wait_until(pool.changed, lock, deadline, my_turn);
      if (!turn || pool.closed) {
        std::erase(pool.waiting, ticket);
        pool.changed.notify_all();
        return std::unexpected(pool.closed ? *pool.closed : pool.setup.timed_out());
      }
      Clock::SteadyTime now = pool.clock.steady_now();
      pool.sweep(now, closing);
      if (!pool.idle.empty()) {
        typename State::Idle candidate = std::move(pool.idle.back());
        pool.idle.pop_back();
        if (!usable(candidate.connection)) {
          closing.push_back(std::move(candidate.connection));
          --pool.open;
          continue;
        }
        pool.waiting.pop_front();
        pool.changed.notify_all();
        return Pooled<C>(state_, std::move(candidate.connection), candidate.opened_at);
      }
      // The sweep emptied the idle list, so it freed room for a new connection.
      ++pool.open;
      pool.waiting.pop_front();
      pool.changed.notify_all();
      lock.unlock();
      Result<C> opened = pool.setup.open();
      lock.lock();
      if (!opened) {
        --pool.open;
        pool.changed.notify_all();
        return std::unexpected(std::move(opened.error()));
      }
      return Pooled<C>(state_, std::move(*opened), now);
    }
  }

  // Closes the pool (above); `refusal` is the error of every acquire() from
  // now on. Blocks until the connections borrowed now have come back, so it
  // must not be called by a thread that holds one. Once it returns, no
  // connection of the pool is open. Closing again changes nothing.
  void close(Error refusal) const {
    State& pool = *state_;
    std::vector<C> closing;
    {
      std::unique_lock lock(pool.mutex);
      if (!pool.closed) pool.closed = std::move(refusal);
      pool.changed.notify_all();
      pool.changed.wait(lock, [&] { return pool.open == pool.idle.size(); });
      for (typename State::Idle& idle : pool.idle) closing.push_back(std::move(idle.connection));
      pool.idle.clear();
      pool.open = 0;
    }
  }

  // Connections open now (in use or idle), and how many of them are idle.
  std::size_t size() const {
    std::lock_guard lock(state_->mutex);
    return state_->open;
  }
  std::size_t idle() const {
    std::lock_guard lock(state_->mutex);
    return state_->idle.size();
  }

 private:
  friend class Pooled<C>;

  struct State {
    struct Idle {
      C connection;
      Clock::SteadyTime opened_at;
      Clock::SteadyTime idle_since;
    };

    State(PoolSetup<C> pool_setup, Clock& pool_clock)
        : setup(std::move(pool_setup)), clock(pool_clock) {}

    // Moves the idle connections that are past their idle time or lifetime into
    // `closing`, to be closed once the mutex is released.
    void sweep(Clock::SteadyTime now, std::vector<C>& closing) {
      std::erase_if(idle, [&](Idle& candidate) {
        if (now - candidate.idle_since < setup.limits.idle_timeout &&
            now - candidate.opened_at < setup.limits.max_lifetime) {
          return false;
        }
        closing.push_back(std::move(candidate.connection));
        --open;
        return true;
      });
    }

    const PoolSetup<C> setup;
    Clock& clock;

    std::mutex mutex;  // guards every field below
    std::condition_variable changed;
    std::deque<Idle> idle;  // the most recently given back last
    std::size_t open = 0;   // connections open or being opened, idle ones included
    // Tickets of the callers waiting in acquire(), in arrival order.
    std::deque<std::uint64_t> waiting;
    std::uint64_t next_ticket = 0;
    // Set by close(): what acquire() fails with from then on.
    std::optional<Error> closed;
  };

  // The test before hand-out.
  static bool usable(C& connection) {
    return !connection.in_transaction() && connection.execute("SELECT 1").has_value();
  }

  explicit ConnectionPool(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

// A connection borrowed from a ConnectionPool; destroying it gives the
// connection back. Finish its statements and transactions first. Move-only;
// used by one thread at a time.
template <class C>
class Pooled {
 public:
  Pooled(Pooled&&) noexcept = default;
  Pooled& operator=(Pooled&&) = delete;
  ~Pooled() {
    if (!pool_) return;
    // Whatever the borrower left open ends here, before anyone else can see it.
    if (connection_.in_transaction()) (void)connection_.execute("ROLLBACK");
    auto& pool = *pool_;
    std::vector<C> closing;
    std::lock_guard lock(pool.mutex);
    Clock::SteadyTime now = pool.clock.steady_now();
    if (!pool.closed && !connection_.in_transaction() &&
        now - opened_at_ < pool.setup.limits.max_lifetime) {
      pool.idle.push_back({std::move(connection_), opened_at_, now});
    } else {
      closing.push_back(std::move(connection_));
      --pool.open;
    }
    pool.sweep(now, closing);
    pool.changed.notify_all();
  }

  C& operator*() { return connection_; }
  C* operator->() { return &connection_; }
  const C& operator*() const { return connection_; }
  const C* operator->() const { return &connection_; }

 private:
  friend class ConnectionPool<C>;
  using State = typename ConnectionPool<C>::State;
  Pooled(std::shared_ptr<State> pool, C connection, Clock::SteadyTime opened_at)
      : pool_(std::move(pool)), connection_(std::move(connection)), opened_at_(opened_at) {}

  std::shared_ptr<State> pool_;  // null once moved from
  C connection_;
  Clock::SteadyTime opened_at_;
};

}  // namespace pelr::base
