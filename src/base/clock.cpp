#include "base/clock.h"

#include <algorithm>
#include <thread>

namespace pelr::base {

namespace {

class RealClock final : public Clock {
 public:
  SteadyTime steady_now() const override { return std::chrono::steady_clock::now(); }
  SystemTime system_now() const override { return std::chrono::system_clock::now(); }
  void sleep_until(SteadyTime deadline) override { std::this_thread::sleep_until(deadline); }
  bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                  SteadyTime deadline, const std::function<bool()>& ready) override {
    return cv.wait_until(lock, deadline, ready);
  }
};

}  // namespace

Clock& real_clock() {
  static RealClock clock;
  return clock;
}

// One thread inside ManualClock::wait_until. advance() notifies its condition
// variable while holding `guard`, and only while `active`: the waiter clears
// `active` under `guard` before it returns, so advance() never touches a mutex or
// condition variable that may already be gone. Lock order: guard, then the
// waiter's own mutex; the clock's mutex is never held together with `guard`.
struct ManualClock::Waiter {
  Waiter(std::mutex* mutex, std::condition_variable* cv) : mutex(mutex), cv(cv) {}
  std::mutex guard;
  bool active = true;  // guarded by `guard`
  std::mutex* const mutex;
  std::condition_variable* const cv;
};

ManualClock::ManualClock(SystemTime system_start) : system_start_(system_start) {}

ManualClock::~ManualClock() = default;

Clock::SteadyTime ManualClock::steady_now() const {
  std::lock_guard lock(mutex_);
  return steady_now_locked();
}

Clock::SteadyTime ManualClock::steady_now_locked() const {
  return SteadyTime{} + std::chrono::hours(1) + elapsed_;
}

Clock::SystemTime ManualClock::system_now() const {
  std::lock_guard lock(mutex_);
  return system_start_ + std::chrono::duration_cast<SystemTime::duration>(elapsed_);
}

void ManualClock::sleep_until(SteadyTime deadline) {
  std::mutex mutex;
  std::condition_variable never_notified;
  std::unique_lock lock(mutex);
  wait_until(never_notified, lock, deadline, [] { return false; });
}

bool ManualClock::wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                             SteadyTime deadline, const std::function<bool()>& ready) {
  for (;;) {
    if (ready()) return true;
    auto waiter = std::make_shared<Waiter>(lock.mutex(), &cv);
    bool expired = false;
    bool registered = false;
    for (;;) {
      if (register_or_expired(waiter, deadline)) {
        expired = true;
        break;
      }
      registered = true;
      cv.wait(lock);
      if (ready()) break;
    }
    if (registered) {
      // Leaving the list takes `guard`, which advance() holds while it takes our
      // mutex: release ours first so the two never wait on each other.
      lock.unlock();
      unregister(waiter);
      lock.lock();
    }
    if (ready()) return true;
    if (expired) return false;
    // What was ready was taken by another thread while our mutex was free: wait again.
  }
}

bool ManualClock::register_or_expired(const std::shared_ptr<Waiter>& waiter, SteadyTime deadline) {
  std::lock_guard lock(mutex_);
  if (steady_now_locked() >= deadline) return true;
  if (std::find(waiters_.begin(), waiters_.end(), waiter) == waiters_.end()) {
    waiters_.push_back(waiter);
    changed_.notify_all();
  }
  return false;
}

void ManualClock::unregister(const std::shared_ptr<Waiter>& waiter) {
  {
    std::lock_guard guard(waiter->guard);
    waiter->active = false;
  }
  std::lock_guard lock(mutex_);
  std::erase(waiters_, waiter);
  changed_.notify_all();
}

void ManualClock::advance(Duration duration) {
  std::vector<std::shared_ptr<Waiter>> snapshot;
  {
    std::lock_guard lock(mutex_);
    elapsed_ += duration;
    snapshot = waiters_;
  }
  for (const auto& waiter : snapshot) {
    std::lock_guard guard(waiter->guard);
    if (!waiter->active) continue;
    // Taking the waiter's mutex orders this notify after its check of the time,
    // so a waiter that saw the old time is already waiting when it is woken.
    std::lock_guard waiter_lock(*waiter->mutex);
    waiter->cv->notify_all();
  }
}

std::size_t ManualClock::waiters() const {
  std::lock_guard lock(mutex_);
  return waiters_.size();
}

void ManualClock::await_waiters(std::size_t count) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiters_.size() >= count; });
}

}  // namespace pelr::base
