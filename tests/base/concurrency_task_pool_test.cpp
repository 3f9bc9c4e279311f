/*
 * Checks a pool that runs each spawned task on a worker thread, starting a worker when none is
 * idle and retiring idle ones after a time-out. The tests hold tasks back with reply channels or a
 * mutex to force a known number of workers, and use a manual clock to reach the time-out without
 * real waiting. Since wait_idle covers tasks and not what their workers do next, some tests also
 * poll the worker counts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/concurrency/one_shot.h"
#include "base/concurrency/task_pool.h"
#include "base/log.h"

namespace pelr::base {
namespace {

using namespace std::chrono_literals;

// Keeps log records for a test to read. Workers write from their own threads, so both methods take
// the lock, and records() returns a copy that stays valid after it is released.
class CapturedLog : public LogSink {
 public:
  void write(const LogRecord& record) override {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
  }
  std::vector<LogRecord> records() {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  std::mutex mutex_;
  std::vector<LogRecord> records_;
};

void await_workers(const TaskPool& pool, std::size_t count) {
  while (pool.workers() != count) std::this_thread::yield();
}

TEST(TaskPool, BlockedTaskNeverDelaysAnother) {
  TaskPool pool;
  // Each task waits for the next one's reply: with a fixed number of workers
  // this chain would stall as soon as every worker waited.
  constexpr int kChain = 12;
  std::vector<OneShot<int>::Sender> senders;
  std::vector<OneShot<int>::Receiver> receivers;
  // One channel more than there are tasks: the last one, index 12, is fed by the test itself to
  // set the chain going.
  for (int i = 0; i <= kChain; ++i) {
    auto [sender, receiver] = OneShot<int>::open();
    senders.push_back(std::move(sender));
    receivers.push_back(std::move(receiver));
  }
  for (int i = 0; i < kChain; ++i) {
    pool.spawn([&receivers, &senders, i] {
      std::optional<int> next = receivers[i + 1].receive();
      // Each task adds one, so the 0 sent to channel 12 reaches channel 0 as 12. A lost reply
      // would start again from -100 and show in the result.
      senders[i].send(next.value_or(-100) + 1);
    });
  }
  senders[kChain].send(0);
  EXPECT_EQ(receivers[0].receive(), kChain);
  pool.wait_idle();
  // No task can finish before the 0 is sent, and that happens after all 12 are spawned, so no
  // worker was free to be used twice.
  EXPECT_GE(pool.workers(), static_cast<std::size_t>(kChain));
}

TEST(TaskPool, IdleWorkerIsReusedInsteadOfStartingAnother) {
  TaskPool pool;
  std::atomic<int> runs{0};
  for (int i = 0; i < 5; ++i) {
    pool.spawn([&runs] { ++runs; });
    // A finished task does not yet mean an idle worker. The loop below waits for that too, or the
    // next spawn might start a second worker.
    pool.wait_idle();
    while (pool.idle_workers() != 1) std::this_thread::yield();
  }
  EXPECT_EQ(runs, 5);
  EXPECT_EQ(pool.workers(), 1u);
}

TEST(TaskPool, IdleWorkersRetireAfterTheIdleTimeout) {
  ManualClock clock;
  TaskPool pool(clock, {.idle_timeout = 10s});
  constexpr int kWorkers = 3;
  std::atomic<int> started{0};
  std::mutex gate;
  // Holding the gate keeps all three tasks running at once, which takes three workers.
  std::unique_lock closed(gate);
  for (int i = 0; i < kWorkers; ++i) {
    pool.spawn([&] {
      ++started;
      std::lock_guard pass(gate);
    });
  }
  while (started != kWorkers) std::this_thread::yield();
  EXPECT_EQ(pool.workers(), static_cast<std::size_t>(kWorkers));
  closed.unlock();
  pool.wait_idle();
  // All workers must be waiting on the clock before it moves, so that their ten seconds count from
  // the same moment.
  clock.await_waiters(kWorkers);

  clock.advance(10s - 1ns);
  EXPECT_EQ(pool.workers(), static_cast<std::size_t>(kWorkers));
  clock.advance(1ns);
  await_workers(pool, 0);

  // A later spawn starts a worker again.
  std::atomic<bool> ran{false};
  pool.spawn([&ran] { ran = true; });
  pool.wait_idle();
  EXPECT_TRUE(ran);
}

TEST(TaskPool, ExceptionEscapingATaskIsLoggedAndTheWorkerGoesOn) {
  auto sink = std::make_shared<CapturedLog>();
  install_log_sink(sink, *LogFilter::parse("trace"));
  {
    TaskPool pool(real_clock(), {.log_target = "pelr"});
    pool.spawn([] { throw std::runtime_error("disk on fire"); });
    // An int has no what() text, so this one is logged as an exception of unknown type.
    pool.spawn([] { throw 42; });
    pool.wait_idle();
    std::atomic<bool> ran{false};
    pool.spawn([&ran] { ran = true; });
    pool.wait_idle();
    EXPECT_TRUE(ran);
  }
  // Takes the sink out again, so that later tests in this process do not log into it.
  install_log_sink(nullptr, LogFilter());
  std::vector<LogRecord> records = sink->records();
  ASSERT_EQ(records.size(), 2u);
  std::vector<std::string> errors;
  for (const LogRecord& record : records) {
    EXPECT_EQ(record.level, LogLevel::kError);
    EXPECT_EQ(record.target, "pelr");
    EXPECT_EQ(record.message, "a task ended with an exception");
    ASSERT_EQ(record.fields.size(), 1u);
    errors.push_back(record.fields[0].value);
  }
  // The two tasks may run on different workers and log in either order.
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{"an exception of unknown type", "disk on fire"}));
}

TEST(TaskPool, DestructionRunsEveryQueuedTaskIncludingTasksSpawnedByTasks) {
  std::atomic<int> runs{0};
  {
    TaskPool pool;
    for (int i = 0; i < 50; ++i) {
      // Tasks may still be spawning while the pool is being destroyed, so the destructor has to
      // take in new work: 50 outer and 50 inner runs make 100.
      pool.spawn([&runs, &pool] {
        ++runs;
        pool.spawn([&runs] { ++runs; });
      });
    }
  }
  EXPECT_EQ(runs, 100);
}

TEST(TaskPool, MoveOnlyTasksAreAccepted) {
  TaskPool pool;
  auto [sender, receiver] = OneShot<int>::open();
  pool.spawn([sender = std::move(sender)]() mutable { sender.send(5); });
  EXPECT_EQ(receiver.receive(), 5);
}

}  // namespace
}  // namespace pelr::base
