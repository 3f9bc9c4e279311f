#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pelr::base {

// The source of time and the way to wait for it. Everything that waits with a
// deadline (time-outs, retry waits, pool limits, idle retirement) takes a Clock&
// so that tests drive time by hand with ManualClock instead of sleeping.
//
// Steady time is monotonic and only good for measuring intervals and deadlines;
// system time is the wall clock (UTC instants). Implementations are thread-safe:
// any thread may read the time or wait.
class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using SteadyTime = std::chrono::steady_clock::time_point;
  using SystemTime = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;

  virtual SteadyTime steady_now() const = 0;
  virtual SystemTime system_now() const = 0;

  // Blocks the calling thread until steady time reaches `deadline`.
  virtual void sleep_until(SteadyTime deadline) = 0;
  void sleep_for(Duration duration) { sleep_until(steady_now() + duration); }

  // Waits on `cv` until `ready()` holds or steady time reaches `deadline`, like
  // std::condition_variable::wait_until. `lock` must hold the mutex that guards
  // what `ready` reads and that notifiers of `cv` take before notifying. Returns
  // ready(), evaluated with `lock` held, so false means the deadline passed.
  virtual bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          SteadyTime deadline, const std::function<bool()>& ready) = 0;
};

// The process's real clock (std::chrono's steady and system clocks).
Clock& real_clock();

// A clock that moves only when a test calls advance(). Waiters whose deadline is
// reached by an advance wake up; notifications of their condition variable still
// wake them at any time, as with the real clock.
//
// Thread-safe. Typical test: start the thread that will wait, call
// await_waiters(1) so the wait has surely begun, then advance() past its deadline.
class ManualClock final : public Clock {
 public:
  // Starts at an arbitrary steady instant and at `system_start` on the wall clock.
  explicit ManualClock(SystemTime system_start = std::chrono::sys_days{std::chrono::January / 1 /
                                                                       2025});
  ~ManualClock() override;

  SteadyTime steady_now() const override;
  SystemTime system_now() const override;
  void sleep_until(SteadyTime deadline) override;
  bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                  SteadyTime deadline, const std::function<bool()>& ready) override;

  // Moves both steady and system time forward and wakes every waiter.
  void advance(Duration duration);

  // The number of threads blocked in sleep_until or wait_until right now.
  std::size_t waiters() const;

  // Blocks (in real time) until at least `count` threads wait on this clock.
  void await_waiters(std::size_t count) const;

 private:
  struct Waiter;

  // Registers `waiter` unless `deadline` has passed; true when it has passed.
  bool register_or_expired(const std::shared_ptr<Waiter>& waiter, SteadyTime deadline);
  void unregister(const std::shared_ptr<Waiter>& waiter);
  SteadyTime steady_now_locked() const;

  mutable std::mutex mutex_;  // guards everything below
  mutable std::condition_variable changed_;
  Duration elapsed_{0};
  SystemTime system_start_;
  std::vector<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace pelr::base
