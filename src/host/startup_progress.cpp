/*
 * Holds early reads back until the handles exist and the table groups they name are committed,
 * then runs them. Reports and requests change one state under mutex_, but callbacks run on copies
 * after the lock is released, so one may call back in without deadlock. A blocking wait rests on a
 * promise owned by its own callback, so dropping the callback is what ends the wait.
 */
#include "host/startup_progress.h"

#include <future>
#include <utility>

namespace pelr::host {

namespace {

// The enumerator's value is its bit position, so it must stay below kTableGroups.size();
// bitset::set throws beyond that.
std::size_t group_bit(readmodel::TableGroup group) {
  return static_cast<std::size_t>(group);
}

// Waits on `progress` until `reads` are committed and gives the handles then;
// none when it is gone or abandons them (the readiness it was handed is then
// destroyed unrun).
std::optional<EarlyHandles> wait_on(const std::weak_ptr<StartupProgress>& progress,
                                    std::span<const readmodel::TableGroup> reads) {
  std::shared_ptr<StartupProgress> held = progress.lock();
  if (!held) return std::nullopt;
  auto ready = std::make_shared<std::promise<EarlyHandles>>();
  std::future<EarlyHandles> done = ready->get_future();
  held->when_ready(reads, [ready](const EarlyHandles& handles) { ready->set_value(handles); });
  // Both references go before the wait. Keeping the promise here would stop it from ever breaking,
  // and get() would block forever after an abandonment; keeping the progress would prolong its
  // life.
  held.reset();
  ready.reset();
  try {
    return done.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // a broken promise: the set-up was abandoned
  }
}

}  // namespace

Error setup_abandoned_error() {
  return Error(StartupProgressError::kAbandoned, "the launch stopped before this could be read");
}

void StartupProgress::opened(EarlyHandles handles) {
  std::vector<Ready> ready;
  std::optional<EarlyHandles> current;
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    handles_ = std::move(handles);
    // A weak pointer, because the handles are stored in this object and a shared one would keep it
    // alive through itself.
    handles_->wait_for = [progress =
                              weak_from_this()](std::span<const readmodel::TableGroup> reads) {
      return wait_on(progress, reads).has_value();
    };
    handles_->generation = generation_;
    current = *handles_;
    ready = take_ready();
  }
  for (Ready& run : ready) run(*current);
}

void StartupProgress::committed(readmodel::TableGroup group) {
  std::vector<Ready> ready;
  std::optional<EarlyHandles> current;
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    committed_.set(group_bit(group));
    // Non-empty only when handles_ is set, which the dereference below relies on.
    ready = take_ready();
    // A repair may replace the handles once the lock is released.
    if (!ready.empty()) current = *handles_;
  }
  for (Ready& run : ready) run(*current);
}

void StartupProgress::repairing() {
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    handles_.reset();
    committed_.reset();
    // Handles given before the repair now differ from generation_, which is how after_repair tells
    // that a new file is coming.
    ++generation_;
  }
  decided_.fire();
}

void StartupProgress::settled() {
  decided_.fire();
}

void StartupProgress::abandon() {
  std::vector<Waiting> dropped;
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    dropped = std::exchange(waiting_, {});
  }
  decided_.fire();
  // Destroyed outside the lock: a dropped read may answer its caller as it goes.
}

void StartupProgress::when_ready(std::span<const readmodel::TableGroup> reads, Ready ready) {
  Groups needed;
  for (readmodel::TableGroup group : reads) needed.set(group_bit(group));
  std::optional<EarlyHandles> current;
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    // With groups 0 and 2 needed and only 0 committed, bit 2 is left over and the read waits.
    if (!handles_ || (needed & ~committed_).any()) {
      waiting_.push_back({needed, std::move(ready)});
      return;
    }
    current = *handles_;
  }
  ready(*current);
}

void StartupProgress::read_started() {
  std::lock_guard lock(mutex_);
  ++reads_running_;
}

void StartupProgress::read_finished() {
  std::lock_guard lock(mutex_);
  if (--reads_running_ == 0) reads_finished_.notify_all();
}

void StartupProgress::wait_for_reads() {
  std::unique_lock lock(mutex_);
  reads_finished_.wait(lock, [&] { return reads_running_ == 0; });
}

std::optional<EarlyHandles> StartupProgress::after_repair(
    std::span<const readmodel::TableGroup> reads, const EarlyHandles& failed) {
  decided_.wait();
  {
    std::lock_guard lock(mutex_);
    // Handles of generation 0 go on to wait once generation_ is 1; equal numbers mean the failed
    // file was not replaced.
    if (abandoned_ || generation_ == failed.generation) return std::nullopt;
  }
  return wait_on(weak_from_this(), reads);
}

// Without handles nothing is taken, not even a read that names no group. Reads still short of a
// group keep their order.
std::vector<StartupProgress::Ready> StartupProgress::take_ready() {
  std::vector<Ready> ready;
  if (!handles_) return ready;
  std::vector<Waiting> still;
  for (Waiting& waiting : waiting_) {
    if ((waiting.reads & ~committed_).any()) {
      still.push_back(std::move(waiting));
    } else {
      ready.push_back(std::move(waiting.ready));
    }
  }
  waiting_ = std::move(still);
  return ready;
}

}  // namespace pelr::host
