#include "shell/main_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pelr::shell
