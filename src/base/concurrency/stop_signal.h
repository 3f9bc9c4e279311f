#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "base/clock.h"

namespace pelr::base {

// A one-way cancellation flag. It starts unfired; firing it is permanent and
// idempotent. Copies share one flag, so a copy handed to another thread sees the
// same state. Every member is thread-safe.
class StopSignal {
 public:
  class Subscription;

  StopSignal();

  void fire();
  bool fired() const;

  // Blocks until the signal fires.
  void wait() const;
  // Blocks until the signal fires or `clock` reaches `deadline`; true when fired.
  bool wait_until(Clock& clock, Clock::SteadyTime deadline) const;

  // Calls `wake` once, on the firing thread, when the signal fires after this
  // call; if it has already fired, `wake` is never called, so check fired() after
  // subscribing. `wake` must be short and must not touch this signal. Destroying
  // the Subscription unsubscribes and waits for a running `wake` to return.
  [[nodiscard]] Subscription on_fire(std::function<void()> wake) const;

 private:
  struct State {
    mutable std::mutex mutex;  // guards `subscribers` and orders fire() against waits
    std::condition_variable fired_cv;
    std::atomic<bool> fired{false};
    std::uint64_t next_id = 0;
    std::map<std::uint64_t, std::function<void()>> subscribers;
  };
  std::shared_ptr<State> state_;
};

class StopSignal::Subscription {
 public:
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&&) = delete;
  ~Subscription();

 private:
  friend class StopSignal;
  Subscription(std::shared_ptr<State> state, std::uint64_t id);
  std::shared_ptr<State> state_;
  std::uint64_t id_;
};

}  // namespace pelr::base
