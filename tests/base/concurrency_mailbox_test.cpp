/*
 * Checks a bounded queue with a sending and a receiving half, and the stop flag that can break off
 * a receive. Messages go from sender threads through a fixed number of places to one receiver; a
 * sender that finds no place waits, and closing the mailbox or dropping either half ends the
 * exchange. The tests use real threads, so they first wait until a sender or a clock waiter is
 * known to be blocked and only then take the step that should release it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "base/concurrency/mailbox.h"
#include "base/concurrency/one_shot.h"
#include "base/concurrency/stop_signal.h"

namespace pelr::base {
namespace {

using namespace std::chrono_literals;

// Spins until at least this many senders are blocked. Nothing may release them meanwhile, or the
// count could fall short and the loop would not end.
void await_waiting_senders(const Mailbox<int>::Sender& sender, std::size_t count) {
  while (sender.waiting_senders() < count) std::this_thread::yield();
}

TEST(Mailbox, SenderWaitsWhileFullAndGoesOnWhenOneIsTaken) {
  auto [sender, receiver] = Mailbox<int>::open(2);
  ASSERT_TRUE(sender.send(1));
  ASSERT_TRUE(sender.send(2));
  EXPECT_EQ(sender.waiting_senders(), 0u);

  std::thread third([&sender] { EXPECT_TRUE(sender.send(3)); });
  await_waiting_senders(sender, 1);
  // The blocked third message is not counted as queued: only the two that have a place are.
  EXPECT_EQ(receiver.queued(), 2u);
  EXPECT_EQ(receiver.receive(), 1);
  // Joining before the next receive shows that taking one message is enough to let the waiting
  // sender through.
  third.join();
  EXPECT_EQ(receiver.receive(), 2);
  EXPECT_EQ(receiver.receive(), 3);
}

TEST(Mailbox, WaitingSendersAreServedInArrivalOrder) {
  auto [sender, receiver] = Mailbox<int>::open(1);
  ASSERT_TRUE(sender.send(0));
  std::vector<std::thread> senders;
  for (int value = 1; value <= 3; ++value) {
    senders.emplace_back([&sender, value] { EXPECT_TRUE(sender.send(value)); });
    // Waiting for each thread to block before starting the next fixes the arrival order as 1, 2,
    // 3. Without it the scheduler would choose the order and the check below would be down to
    // luck.
    await_waiting_senders(sender, static_cast<std::size_t>(value));
  }
  for (int expected = 0; expected <= 3; ++expected) EXPECT_EQ(receiver.receive(), expected);
  for (auto& thread : senders) thread.join();
}

TEST(Mailbox, CloseRefusesNewSendsButQueuedMessagesAreStillReceived) {
  auto [sender, receiver] = Mailbox<int>::open(4);
  ASSERT_TRUE(sender.send(1));
  ASSERT_TRUE(sender.send(2));
  receiver.close();
  EXPECT_TRUE(sender.closed());
  auto refused = sender.send(3);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().value, 3);  // the sender gets its message back
  EXPECT_EQ(receiver.receive(), 1);
  EXPECT_EQ(receiver.receive(), 2);
  EXPECT_EQ(receiver.receive(), std::nullopt);
  // With no signals to watch, the status still tells an ended mailbox from a stopped wait, which a
  // bare nullopt could not.
  EXPECT_EQ(receiver.receive_unless({}).status, ReceiveStatus::kEnded);
}

TEST(Mailbox, SenderWaitingWhenTheMailboxClosesGetsItsMessageBack) {
  auto [sender, receiver] = Mailbox<int>::open(1);
  ASSERT_TRUE(sender.send(1));
  std::thread waiting([&sender] {
    auto refused = sender.send(2);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().value, 2);
  });
  // The sender has to be blocked before the close; otherwise its send could be refused on entry
  // and the waiting case would go untested.
  await_waiting_senders(sender, 1);
  receiver.close();
  waiting.join();
  EXPECT_EQ(receiver.receive(), 1);
  EXPECT_EQ(receiver.receive(), std::nullopt);
}

TEST(Mailbox, EndsWhenEverySenderIsGoneAndTheQueueIsDrained) {
  auto [sender, receiver] = Mailbox<int>::open(4);
  // The copy counts as a second sender, so dropping the first one below must not end the mailbox.
  Mailbox<int>::Sender copy = sender;
  ASSERT_TRUE(copy.send(1));
  { Mailbox<int>::Sender dropped = std::move(sender); }
  ASSERT_TRUE(copy.send(2));  // one sender is left, so the mailbox is open
  { Mailbox<int>::Sender last = std::move(copy); }
  EXPECT_EQ(receiver.receive(), 1);
  EXPECT_EQ(receiver.receive(), 2);
  EXPECT_EQ(receiver.receive(), std::nullopt);
}

TEST(Mailbox, DestroyingTheReceiverDiscardsQueuedMessages) {
  using Request = OneShot<int>::Sender;
  auto [sender, receiver] = Mailbox<Request>::open(4);
  auto [reply_sender, reply_receiver] = OneShot<int>::open();
  // The queued message now owns the only reply sender. The receive on the reply side can therefore
  // return only once the discarded queue has destroyed that message.
  ASSERT_TRUE(sender.send(std::move(reply_sender)));
  { auto dropped = std::move(receiver); }
  // The queued request is destroyed, so its asker learns that no reply comes.
  EXPECT_EQ(reply_receiver.receive(), std::nullopt);
  auto [late_sender, late_receiver] = OneShot<int>::open();
  EXPECT_FALSE(sender.send(std::move(late_sender)));
}

TEST(Mailbox, FiredStopSignalWinsOverQueuedMessages) {
  auto [sender, receiver] = Mailbox<int>::open(4);
  StopSignal terminate;
  StopSignal shutdown;
  ASSERT_TRUE(sender.send(7));
  EXPECT_EQ(receiver.receive_unless({&terminate, &shutdown}).value, 7);

  ASSERT_TRUE(sender.send(8));
  shutdown.fire();
  // Message 8 is queued, yet the fired signal is reported. The message is not lost: the next
  // receive, which leaves out the fired signal, gets it.
  EXPECT_EQ(receiver.receive_unless({&terminate, &shutdown}).status, ReceiveStatus::kStopped);
  // A null entry stands for a signal no longer watched.
  Receipt<int> receipt = receiver.receive_unless({&terminate, nullptr});
  EXPECT_EQ(receipt.status, ReceiveStatus::kReceived);
  EXPECT_EQ(receipt.value, 8);
}

TEST(Mailbox, StopSignalWakesAWaitingReceiver) {
  auto [sender, receiver] = Mailbox<int>::open(4);
  StopSignal terminate;
  std::thread stopper([&terminate] { terminate.fire(); });
  // The signal may fire before or during this call, and both must give kStopped. The queue is
  // empty and the sender still alive, so nothing else can end the wait.
  EXPECT_EQ(receiver.receive_unless({&terminate}).status, ReceiveStatus::kStopped);
  stopper.join();
}

TEST(Mailbox, ManySendersKeepEachSendersOrder) {
  constexpr int kSenders = 4;
  constexpr int kEach = 1000;
  auto [sender, receiver] = Mailbox<std::pair<int, int>>::open(8);
  std::vector<std::thread> threads;
  for (int id = 0; id < kSenders; ++id) {
    // Each thread holds its own copy of the sender. With the original dropped below, the receive
    // loop ends when the last thread has finished.
    threads.emplace_back([sender, id]() mutable {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(sender.send({id, i}));
    });
  }
  { auto dropped = std::move(sender); }
  // Holds the number due next from each sender. Messages of different senders may mix freely, but
  // those of one sender must come as 0, 1, 2 and so on.
  std::vector<int> next(kSenders, 0);
  int received = 0;
  while (auto message = receiver.receive()) {
    auto [id, i] = *message;
    EXPECT_EQ(i, next[id]++);
    ++received;
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(received, kSenders * kEach);
}

TEST(StopSignal, CopiesShareOneFlagAndFiringTwiceChangesNothing) {
  StopSignal signal;
  StopSignal copy = signal;
  int wakes = 0;
  auto subscription = copy.on_fire([&wakes] { ++wakes; });
  EXPECT_FALSE(signal.fired());
  signal.fire();
  signal.fire();
  EXPECT_TRUE(copy.fired());
  EXPECT_EQ(wakes, 1);
  copy.wait();  // returns at once
}

TEST(StopSignal, TimedWaitEndsWhenFiredOrAtTheDeadline) {
  ManualClock clock;
  StopSignal signal;
  std::atomic<int> outcome{-1};
  // The deadline is worked out inside the thread. Advancing the clock before the thread waits
  // could push the deadline a second further on and leave it waiting, hence the await_waiters call
  // first.
  std::thread waiter([&] { outcome = signal.wait_until(clock, clock.steady_now() + 1s) ? 1 : 0; });
  clock.await_waiters(1);
  clock.advance(1s);
  waiter.join();
  EXPECT_EQ(outcome, 0);

  // The clock stands still this time, so only the signal can end the wait and turn the outcome
  // from 0 to 1.
  std::thread fired([&] { outcome = signal.wait_until(clock, clock.steady_now() + 1s) ? 1 : 0; });
  clock.await_waiters(1);
  signal.fire();
  fired.join();
  EXPECT_EQ(outcome, 1);
}

}  // namespace
}  // namespace pelr::base
