#include "host/startup_progress.h"

#include <future>
#include <utility>

namespace pelr::host {

namespace {

std::size_t group_bit(readmodel::TableGroup group) {
  return static_cast<std::size_t>(group);
}

// Waits on `progress` until `reads` are committed; false when it is gone or
// abandons them (the readiness it was handed is then destroyed unrun).
bool wait_on(const std::weak_ptr<StartupProgress>& progress,
             std::span<const readmodel::TableGroup> reads) {
  std::shared_ptr<StartupProgress> held = progress.lock();
  if (!held) return false;
  auto ready = std::make_shared<std::promise<void>>();
  std::future<void> done = ready->get_future();
  held->when_ready(reads, [ready](const EarlyHandles&) { ready->set_value(); });
  held.reset();
  ready.reset();
  try {
    done.get();
    return true;
  } catch (const std::future_error&) {
    return false;  // a broken promise: the set-up was abandoned
  }
}

}  // namespace

Error setup_abandoned_error() {
  return Error(StartupProgressError::kAbandoned, "the launch stopped before this could be read");
}

void StartupProgress::opened(EarlyHandles handles) {
  std::vector<Ready> ready;
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    handles_ = std::move(handles);
    handles_->wait_for = [progress =
                              weak_from_this()](std::span<const readmodel::TableGroup> reads) {
      return wait_on(progress, reads);
    };
    ready = take_ready();
  }
  for (Ready& run : ready) run(*handles_);
}

void StartupProgress::committed(readmodel::TableGroup group) {
  std::vector<Ready> ready;
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    committed_.set(group_bit(group));
    ready = take_ready();
  }
  // The handles are set once and never changed again: reading them outside
  // the lock is safe once they exist.
  for (Ready& run : ready) run(*handles_);
}

void StartupProgress::abandon() {
  std::vector<Waiting> dropped;
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    dropped = std::exchange(waiting_, {});
  }
  // Destroyed outside the lock: a dropped read may answer its caller as it goes.
}

void StartupProgress::when_ready(std::span<const readmodel::TableGroup> reads, Ready ready) {
  Groups needed;
  for (readmodel::TableGroup group : reads) needed.set(group_bit(group));
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    if (!handles_ || (needed & ~committed_).any()) {
      waiting_.push_back({needed, std::move(ready)});
      return;
    }
  }
  ready(*handles_);
}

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
