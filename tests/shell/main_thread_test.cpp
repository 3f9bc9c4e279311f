#include "shell/main_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pelr::shell {
namespace {

// Work posted from several threads runs on the thread that runs the main
// context, each producer's items in the order posted, none lost or repeated.
TEST(MainThreadQueue, KeepsEachPostersOrder) {
  auto queue = MainThreadQueue::create();
  constexpr int kProducers = 4;
  constexpr int kItems = 2000;
  std::vector<std::vector<int>> seen(kProducers + 1);
  const auto main_id = std::this_thread::get_id();
  bool off_main = false;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kItems; ++i) {
        queue->post([&, p, i] {
          off_main |= std::this_thread::get_id() != main_id;
          seen[p].push_back(i);
        });
      }
    });
  }
  // The main thread posts too, between draining rounds.
  for (int i = 0; i < kItems; ++i) {
    queue->post([&, i] { seen[kProducers].push_back(i); });
    if (i % 100 == 0) g_main_context_iteration(nullptr, FALSE);
  }
  for (auto& t : producers) t.join();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(off_main);
  for (const auto& items : seen) {
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kItems));
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(items[i], i);
  }
}

// Work posted while a batch runs waits for the next round, behind the batch.
TEST(MainThreadQueue, WorkPostedFromWorkRunsAfterIt) {
  auto queue = MainThreadQueue::create();
  std::vector<int> order;
  queue->post([&] {
    order.push_back(1);
    queue->post([&] { order.push_back(3); });
  });
  queue->post([&] { order.push_back(2); });
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A burst of 300 events while the main thread is stalled keeps the newest
// 256 (in order) and frees the rest at once; no reply is ever dropped.
TEST(MainThreadQueue, LossyWorkIsBoundedAndRepliesAreKept) {
  auto queue = MainThreadQueue::create();
  std::vector<std::string> ran;
  std::vector<std::weak_ptr<std::string>> payloads;
  for (int i = 0; i < 300; ++i) {
    auto payload = std::make_shared<std::string>(64 * 1024, 'x');  // an event payload
    payloads.push_back(payload);
    queue->post_lossy([&ran, i, payload] { ran.push_back("event " + std::to_string(i)); });
    if (i % 50 == 0) queue->post([&ran, i] { ran.push_back("reply " + std::to_string(i)); });
  }
  std::size_t held = 0;
  for (const auto& payload : payloads) held += payload.expired() ? 0 : 1;
  EXPECT_EQ(held, MainThreadQueue::kMaxPendingLossy);
  for (int i = 0; i < 44; ++i) EXPECT_TRUE(payloads[i].expired()) << i;

  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    if (i >= 44) expected.push_back("event " + std::to_string(i));
    if (i % 50 == 0) expected.push_back("reply " + std::to_string(i));
  }
  EXPECT_EQ(ran, expected);

  // Once drained, the count starts again: nothing more is lost.
  ran.clear();
  for (int i = 0; i < 10; ++i) queue->post_lossy([&ran, i] { ran.push_back(std::to_string(i)); });
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(ran.size(), 10u);
}

}  // namespace
}  // namespace pelr::shell
