#include "base/sqlite/pool.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace pelr::base::sqlite {

struct Pool::State {
  struct Idle {
    Connection connection;
    Clock::SteadyTime opened_at;
    Clock::SteadyTime idle_since;
  };

  State(PoolOptions pool_options, Clock& pool_clock)
      : options(std::move(pool_options)), clock(pool_clock) {}

  // Moves the idle connections that are past their idle time or lifetime into
  // `closing`, to be closed once the mutex is released.
  void sweep(Clock::SteadyTime now, std::vector<Connection>& closing) {
    std::erase_if(idle, [&](Idle& candidate) {
      if (now - candidate.idle_since < options.idle_timeout &&
          now - candidate.opened_at < options.max_lifetime) {
        return false;
      }
      closing.push_back(std::move(candidate.connection));
      --open;
      return true;
    });
  }

  const PoolOptions options;
  Clock& clock;

  std::mutex mutex;  // guards every field below
  std::condition_variable changed;
  std::deque<Idle> idle;  // the most recently given back last
  std::size_t open = 0;   // connections open or being opened, idle ones included
  // Tickets of the callers waiting in acquire(), in arrival order.
  std::deque<std::uint64_t> waiting;
  std::uint64_t next_ticket = 0;
};

namespace {

// The test before hand-out: outside any transaction and answering a query.
bool usable(Connection& connection) {
  return !connection.in_transaction() && connection.execute("SELECT 1").has_value();
}

}  // namespace

Result<Pool> Pool::open(PoolOptions options, Clock& clock) {
  if (options.max_connections == 0) {
    return fail(SqliteError::kCannotOpen, "a connection pool needs room for one connection",
                SqliteCode{0});
  }
  Result<Connection> first = Connection::open(options.path, options.connection);
  if (!first) return fail(first.error());
  auto state = std::make_shared<State>(std::move(options), clock);
  Clock::SteadyTime now = clock.steady_now();
  state->idle.push_back({std::move(*first), now, now});
  state->open = 1;
  return Pool(std::move(state));
}

Pool::Pool(std::shared_ptr<State> state) : state_(std::move(state)) {}

Result<PooledConnection> Pool::acquire() const {
  State& pool = *state_;
  std::vector<Connection> closing;  // closed after the mutex is released
  std::unique_lock lock(pool.mutex);
  std::uint64_t ticket = pool.next_ticket++;
  pool.waiting.push_back(ticket);
  Clock::SteadyTime deadline = pool.clock.steady_now() + pool.options.acquire_timeout;
  auto my_turn = [&] {
    return pool.waiting.front() == ticket &&
           (!pool.idle.empty() || pool.open < pool.options.max_connections);
  };
  for (;;) {
    if (!pool.clock.wait_until(pool.changed, lock, deadline, my_turn)) {
      std::erase(pool.waiting, ticket);
      pool.changed.notify_all();
      return fail(SqliteError::kTimedOut, "pool timed out while waiting for an open connection",
                  SqliteCode{0});
    }
    Clock::SteadyTime now = pool.clock.steady_now();
    pool.sweep(now, closing);
    if (!pool.idle.empty()) {
      State::Idle candidate = std::move(pool.idle.back());
      pool.idle.pop_back();
      if (!usable(candidate.connection)) {
        closing.push_back(std::move(candidate.connection));
        --pool.open;
        continue;
      }
      pool.waiting.pop_front();
      pool.changed.notify_all();
      return PooledConnection(state_, std::move(candidate.connection), candidate.opened_at);
    }
    // The sweep emptied the idle list, so it freed room for a new connection.
    ++pool.open;
    pool.waiting.pop_front();
    pool.changed.notify_all();
    lock.unlock();
    Result<Connection> opened = Connection::open(pool.options.path, pool.options.connection);
    lock.lock();
    if (!opened) {
      --pool.open;
      pool.changed.notify_all();
      return fail(opened.error());
    }
    return PooledConnection(state_, std::move(*opened), now);
  }
}

std::size_t Pool::size() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

std::size_t Pool::idle() const {
  std::lock_guard lock(state_->mutex);
  return state_->idle.size();
}

PooledConnection::PooledConnection(std::shared_ptr<Pool::State> pool, Connection connection,
                                   Clock::SteadyTime opened_at)
    : pool_(std::move(pool)), connection_(std::move(connection)), opened_at_(opened_at) {}

PooledConnection::~PooledConnection() {
  if (!pool_) return;
  // Whatever the borrower left open ends here, before anyone else can see it.
  if (connection_.in_transaction()) (void)connection_.execute("ROLLBACK");
  Pool::State& pool = *pool_;
  std::vector<Connection> closing;
  std::lock_guard lock(pool.mutex);
  Clock::SteadyTime now = pool.clock.steady_now();
  if (!connection_.in_transaction() && now - opened_at_ < pool.options.max_lifetime) {
    pool.idle.push_back({std::move(connection_), opened_at_, now});
  } else {
    closing.push_back(std::move(connection_));
    --pool.open;
  }
  pool.sweep(now, closing);
  pool.changed.notify_all();
}

}  // namespace pelr::base::sqlite
