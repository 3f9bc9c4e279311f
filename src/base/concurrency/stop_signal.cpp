/*
 * Keeps one shared flag and wakes those who depend on it: blocked threads through the condition
 * variable, subscribers through callbacks that fire() runs itself. The state is held by shared
 * pointer, so a Subscription may outlive the signal it came from.
 */
#include "base/concurrency/stop_signal.h"

#include <utility>

namespace pelr::base {

StopSignal::StopSignal() : state_(std::make_shared<State>()) {}

void StopSignal::fire() {
  std::lock_guard lock(state_->mutex);
  if (state_->fired.exchange(true)) return;
  state_->fired_cv.notify_all();
  // Called under the mutex so that a Subscription being destroyed waits for them.
  for (auto& [id, wake] : state_->subscribers) wake();
  state_->subscribers.clear();
}

bool StopSignal::fired() const {
  // Takes no lock: a mailbox receiver calls this while holding the mailbox mutex, which its wake
  // callback takes while fire() holds this one, so locking here could deadlock.
  return state_->fired.load();
}

void StopSignal::wait() const {
  std::unique_lock lock(state_->mutex);
  state_->fired_cv.wait(lock, [&] { return state_->fired.load(); });
}

bool StopSignal::wait_until(Clock& clock, Clock::SteadyTime deadline) const {
  std::unique_lock lock(state_->mutex);
  return clock.wait_until(state_->fired_cv, lock, deadline, [&] { return state_->fired.load(); });
}

StopSignal::Subscription StopSignal::on_fire(std::function<void()> wake) const {
  std::lock_guard lock(state_->mutex);
  std::uint64_t id = state_->next_id++;
  // After firing, the id matches no entry, and the Subscription's destructor erases nothing.
  if (!state_->fired.load()) state_->subscribers.emplace(id, std::move(wake));
  return Subscription(state_, id);
}

StopSignal::Subscription::Subscription(std::shared_ptr<State> state, std::uint64_t id)
    : state_(std::move(state)), id_(id) {}

StopSignal::Subscription::Subscription(Subscription&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {}

StopSignal::Subscription::~Subscription() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->subscribers.erase(id_);
}

}  // namespace pelr::base
