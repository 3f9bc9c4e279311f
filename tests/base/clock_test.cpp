/*
 * Checks that waits on a manual clock end by advancing it or by notification, and that the real
 * clock honours a deadline already passed. The manual tests start threads that block on the clock,
 * wait until they are registered as waiters, and only then advance time. That order makes the
 * results independent of thread scheduling.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pelr::base {
namespace {

using namespace std::chrono_literals;

TEST(ManualClock, SleeperWakesOnlyWhenTimeReachesItsDeadline) {
  ManualClock clock;
  const Clock::SteadyTime start = clock.steady_now();
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    clock.sleep_for(5s);
    woke = true;
  });
  // Advancing before the sleeper is registered would make it count its 5s from the later time, and
  // the 1s step below would not wake it.
  clock.await_waiters(1);
  clock.advance(4s);
  // Still short of the deadline: the sleeper goes back to waiting.
  EXPECT_EQ(clock.waiters(), 1u);
  EXPECT_FALSE(woke);
  clock.advance(1s);
  sleeper.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(clock.steady_now() - start, 5s);
  EXPECT_EQ(clock.waiters(), 0u);
}

TEST(ManualClock, SystemTimeMovesWithSteadyTime) {
  const Clock::SystemTime start = std::chrono::sys_days{std::chrono::March / 3 / 2024};
  ManualClock clock(start);
  EXPECT_EQ(clock.system_now(), start);
  clock.advance(90min);
  EXPECT_EQ(clock.system_now(), start + 90min);
}

TEST(ManualClock, WaitEndsByNotificationOrByDeadline) {
  ManualClock clock;
  std::mutex mutex;
  std::condition_variable cv;
  bool ready = false;
  std::atomic<int> outcome{-1};
  auto wait = [&] {
    std::unique_lock lock(mutex);
    // The result is the predicate's: 1 when `ready` ended the wait, 0 when the deadline did.
    outcome = clock.wait_until(cv, lock, clock.steady_now() + 30s, [&] { return ready; }) ? 1 : 0;
  };

  std::thread notified(wait);
  clock.await_waiters(1);
  {
    // The waiter reads `ready` under this mutex, so it is changed under it too.
    std::lock_guard lock(mutex);
    ready = true;
  }
  cv.notify_all();
  notified.join();
  EXPECT_EQ(outcome, 1);

  // No lock is needed, as the first waiter has been joined.
  ready = false;
  std::thread timed_out(wait);
  clock.await_waiters(1);
  clock.advance(30s);
  timed_out.join();
  EXPECT_EQ(outcome, 0);
}

TEST(ManualClock, ManyWaitersWithDifferentDeadlinesWakeInTurn) {
  ManualClock clock;
  std::atomic<int> woken{0};
  std::vector<std::thread> sleepers;
  for (int seconds = 1; seconds <= 3; ++seconds) {
    sleepers.emplace_back([&, seconds] {
      clock.sleep_for(std::chrono::seconds(seconds));
      ++woken;
    });
  }
  clock.await_waiters(3);
  for (int expected = 1; expected <= 3; ++expected) {
    // Deadlines lie at 1s, 2s and 3s, so each step releases one more sleeper.
    clock.advance(1s);
    while (woken < expected) std::this_thread::yield();
    EXPECT_EQ(woken, expected);
  }
  for (auto& sleeper : sleepers) sleeper.join();
}

TEST(RealClock, PassedDeadlineEndsTheWaitAtOnce) {
  Clock& clock = real_clock();
  std::mutex mutex;
  std::condition_variable cv;
  std::unique_lock lock(mutex);
  const Clock::SteadyTime before = clock.steady_now();
  // The predicate is false and the deadline is past, so this returns false without blocking; the
  // next call returns true despite an hour left.
  EXPECT_FALSE(clock.wait_until(cv, lock, before - 1s, [] { return false; }));
  EXPECT_TRUE(clock.wait_until(cv, lock, before + 1h, [] { return true; }));
  EXPECT_GE(clock.steady_now(), before);
}

}  // namespace
}  // namespace pelr::base
