/*
 * Sends notifications through the bus and compares what the bridge hands to an emit callback. The
 * sender feeds a bounded queue, the bridge takes the receiver and calls the callback for each
 * notification, and it ends when no sender is left. The tests run it on their own thread, on a
 * second one, or through start_event_bridge.
 */
#include "host/event_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pelr::host {
namespace {

using namespace std::chrono_literals;

// The tokens of the chat-token events emitted, in order.
struct Emitted {
  std::mutex mutex;
  std::vector<std::string> payloads;

  // The callback keeps a pointer to this object, which must therefore outlive the bridge's use of
  // it. It locks because the bridge may run on another thread.
  EmitEvent emitter() {
    return [this](std::string, std::string payload) {
      std::lock_guard lock(mutex);
      payloads.push_back(std::move(payload));
    };
  }
};

std::string token_payload(int n) {
  return R"({"matterId":"00000000-0000-0000-0000-000000000000","messageId":")"
         R"(00000000-0000-0000-0000-000000000000","token":")" +
         std::to_string(n) + R"("})";
}

// The bus keeps the newest 256 notifications: of 0 to 299, the first 300 - 256 = 44 are gone and
// 44 is the oldest left.
TEST(EventBridge, ThreeHundredBeforeTheFirstReceiveLoseTheFirst44) {
  auto [sender, receiver] = open_notification_bus();
  for (int n = 0; n < 300; ++n) {
    ASSERT_TRUE(sender.send(ChatToken{Uuid(), Uuid(), std::to_string(n)}));
  }
  Emitted emitted;
  std::thread bridge([&, receiver = std::move(receiver)]() mutable {
    run_event_bridge(std::move(receiver), emitted.emitter());
  });
  // Once it has received, the bridge goes on normally after the loss...
  for (;;) {
    std::lock_guard lock(emitted.mutex);
    // Sent before the first receive, number 300 would push out 44 as well.
    if (!emitted.payloads.empty()) break;
  }
  ASSERT_TRUE(sender.send(ChatToken{Uuid(), Uuid(), "300"}));
  // ...and ends once every sender is gone.
  { auto closing = std::move(sender); }
  bridge.join();

  std::vector<std::string> expected;
  for (int n = 44; n <= 300; ++n) expected.push_back(token_payload(n));
  // No lock is needed after the join, as the bridge thread has ended.
  EXPECT_EQ(emitted.payloads, expected);
}

TEST(EventBridge, AFailedEmitLosesOnlyItsNotification) {
  auto [sender, receiver] = open_notification_bus();
  for (int n = 0; n < 3; ++n)
    ASSERT_TRUE(sender.send(ChatToken{Uuid(), Uuid(), std::to_string(n)}));
  { auto closing = std::move(sender); }
  std::vector<std::string> names;
  // The sender is already closed, so this call delivers what is queued and returns.
  run_event_bridge(std::move(receiver), [&](std::string, std::string payload) {
    if (payload == token_payload(1)) throw std::runtime_error("the page is gone");
    names.push_back(std::move(payload));
  });
  EXPECT_EQ(names, (std::vector<std::string>{token_payload(0), token_payload(2)}));
}

TEST(EventBridge, PublishingWithoutTheBridgeFailsQuietly) {
  auto [sender, receiver] = open_notification_bus();
  { auto gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(DataReady{}));
}

TEST(EventBridge, StartedBridgeEmitsInPublishingOrder) {
  auto [sender, receiver] = open_notification_bus();
  Emitted emitted;
  std::atomic<int> count{0};
  start_event_bridge(std::move(receiver), [&](std::string name, std::string payload) {
    emitted.emitter()(std::move(name), std::move(payload));
    // Counted after the payload is stored, so a count above n means that payload n is in the list.
    ++count;
  });
  for (int n = 0; n < 100; ++n) {
    ASSERT_TRUE(sender.send(ChatToken{Uuid(), Uuid(), std::to_string(n)}));
    // Slow enough for a bridge that keeps up: nothing is lost.
    while (count.load() <= n) std::this_thread::yield();
  }
  std::vector<std::string> expected;
  for (int n = 0; n < 100; ++n) expected.push_back(token_payload(n));
  // The bridge has not been joined here, so the list is still read under its lock.
  std::lock_guard lock(emitted.mutex);
  EXPECT_EQ(emitted.payloads, expected);
}

}  // namespace
}  // namespace pelr::host
