/*
 * Checks a bounded broadcast channel: how its capacity is rounded, what a slow receiver loses,
 * when stored values are released and when the channel closes. Senders do not wait for receivers,
 * so a full channel overwrites old values and the receiver is told how many it missed before it
 * reads on. Closing follows from ownership: once the last sender is gone, a receiver first gets
 * what is left and then the closed status.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>

#include "base/concurrency/broadcast.h"

namespace pelr::base {
namespace {

TEST(Broadcast, CapacityIsRoundedUpToAPowerOfTwo) {
  struct Case {
    std::size_t asked;
    std::size_t capacity;
  };
  for (Case c :
       {Case{0, 1}, Case{1, 1}, Case{3, 4}, Case{256, 256}, Case{300, 512}, Case{512, 512}}) {
    // For example, 300 becomes 512, while 256 is already a power of two and stays; 0 still gives
    // one slot.
    auto [sender, receiver] = Broadcast<int>::open(c.asked);
    EXPECT_EQ(sender.capacity(), c.capacity) << c.asked;
  }
}

TEST(Broadcast, LaggingReceiverLearnsHowManyItMissedThenGetsTheRestInOrder) {
  auto [sender, receiver] = Broadcast<int>::open(256);
  // The channel keeps the last 256 of 300 values, so 300 - 256 = 44 are lost, namely 0 to 43, and
  // reading resumes at 44.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(sender.send(i));

  BroadcastReceipt<int> lag = receiver.receive();
  EXPECT_EQ(lag.status, BroadcastStatus::kLagged);
  EXPECT_EQ(lag.missed, 44u);
  for (int expected = 44; expected < 300; ++expected) {
    BroadcastReceipt<int> receipt = receiver.receive();
    ASSERT_EQ(receipt.status, BroadcastStatus::kReceived);
    ASSERT_EQ(receipt.value, expected);
  }
  // After the loss the channel goes on normally.
  ASSERT_TRUE(sender.send(300));
  EXPECT_EQ(receiver.receive().value, 300);
  { auto gone = std::move(sender); }
  EXPECT_EQ(receiver.receive().status, BroadcastStatus::kClosed);
}

TEST(Broadcast, SendWithoutReceiversFailsAndHandsTheValueBack) {
  auto [sender, receiver] = Broadcast<int>::open(4);
  { auto gone = std::move(receiver); }
  auto refused = sender.send(5);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().value, 5);
  // Subscribing makes sending possible again, and the new receiver starts at the next value: it
  // gets 6, not the refused 5.
  Broadcast<int>::Receiver late = sender.subscribe();
  EXPECT_TRUE(sender.send(6));
  EXPECT_EQ(late.receive().value, 6);
}

TEST(Broadcast, EveryReceiverGetsEachValueFromWhenItSubscribed) {
  auto [sender, first] = Broadcast<int>::open(8);
  ASSERT_TRUE(sender.send(1));
  // Subscribed after 1 was sent, so its first value is 2.
  Broadcast<int>::Receiver second = sender.subscribe();
  ASSERT_TRUE(sender.send(2));
  EXPECT_EQ(first.receive().value, 1);
  EXPECT_EQ(first.receive().value, 2);
  EXPECT_EQ(second.receive().value, 2);
}

TEST(Broadcast, ValueIsReleasedOnceEveryReceiverHasTakenIt) {
  auto [sender, first] = Broadcast<std::shared_ptr<int>>::open(4);
  Broadcast<std::shared_ptr<int>>::Receiver second = sender.subscribe();
  auto value = std::make_shared<int>(1);
  ASSERT_TRUE(sender.send(value));
  // One reference is the test's own and one is the channel's, however many receivers are waiting
  // for it.
  EXPECT_EQ(value.use_count(), 2);
  EXPECT_EQ(**first.receive().value, 1);  // a copy, dropped at once
  EXPECT_EQ(value.use_count(), 2);        // still kept for `second`
  { auto gone = std::move(second); }      // gives up its claim
  EXPECT_EQ(value.use_count(), 1);
}

TEST(Broadcast, WaitingReceiverWakesOnSendAndOnClose) {
  auto [sender, receiver] = Broadcast<int>::open(4);
  // The sender is moved into the thread so that no copy stays behind; otherwise the second receive
  // below would never see the channel close.
  std::thread publisher([sender = std::move(sender)]() mutable {
    ASSERT_TRUE(sender.send(9));
  });  // the publisher's sender, the only one, goes away with the thread
  EXPECT_EQ(receiver.receive().value, 9);
  EXPECT_EQ(receiver.receive().status, BroadcastStatus::kClosed);
  publisher.join();
}

TEST(Broadcast, ConcurrentPublishersNeverWaitAndTheReceiverSeesOrderedPositions) {
  constexpr int kPublishers = 4;
  constexpr int kEach = 5000;
  auto [sender, receiver] = Broadcast<std::pair<int, int>>::open(16);
  std::vector<std::thread> publishers;
  for (int id = 0; id < kPublishers; ++id) {
    // Each publisher copies the sender, and the original is dropped after the loop, so the channel
    // closes when the last publisher ends.
    publishers.emplace_back([sender, id]() mutable {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(sender.send({id, i}));
    });
  }
  { auto dropped = std::move(sender); }
  std::vector<int> last(kPublishers, -1);
  std::uint64_t received = 0;
  std::uint64_t missed = 0;
  for (;;) {
    BroadcastReceipt<std::pair<int, int>> receipt = receiver.receive();
    if (receipt.status == BroadcastStatus::kClosed) break;
    if (receipt.status == BroadcastStatus::kLagged) {
      // A lag receipt brings a count and no value, so the loop goes on before reading `value`.
      missed += receipt.missed;
      continue;
    }
    auto [id, i] = *receipt.value;
    EXPECT_GT(i, last[id]);  // what is not lost arrives in each publisher's order
    last[id] = i;
    ++received;
  }
  for (auto& thread : publishers) thread.join();
  // Four publishers with 5000 values make 20000, and each one is either received or counted as
  // missed, however the threads interleave.
  EXPECT_EQ(received + missed, static_cast<std::uint64_t>(kPublishers * kEach));
}

}  // namespace
}  // namespace pelr::base
