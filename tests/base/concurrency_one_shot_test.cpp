/*
 * Checks a channel that carries a single reply from a sender to a receiver. The receiver blocks
 * until the reply comes or the sender is gone, and gets nullopt in the second case; a send reports
 * false when the receiver is gone or a reply was already sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

#include "base/concurrency/one_shot.h"

namespace pelr::base {
namespace {

TEST(OneShot, DeliversOneReplyAcrossThreads) {
  auto [sender, receiver] = OneShot<std::string>::open();
  std::thread replier([sender = std::move(sender)]() mutable { EXPECT_TRUE(sender.send("done")); });
  EXPECT_EQ(receiver.receive(), "done");
  replier.join();
}

TEST(OneShot, ReceiverLearnsWhenTheSenderIsDroppedWithoutReplying) {
  auto [sender, receiver] = OneShot<int>::open();
  std::thread dropper([sender = std::move(sender)]() mutable { auto dropped = std::move(sender); });
  EXPECT_EQ(receiver.receive(), std::nullopt);
  dropper.join();
}

TEST(OneShot, ReplyToAGoneReceiverIsDropped) {
  auto [sender, receiver] = OneShot<int>::open();
  { auto gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(1));
}

TEST(OneShot, SenderRepliesOnlyOnce) {
  auto [sender, receiver] = OneShot<int>::open();
  EXPECT_TRUE(sender.send(1));
  EXPECT_FALSE(sender.send(2));
  EXPECT_EQ(receiver.receive(), 1);
  // The one reply has been taken, so a further receive returns nullopt instead of blocking.
  EXPECT_EQ(receiver.receive(), std::nullopt);
}

}  // namespace
}  // namespace pelr::base
