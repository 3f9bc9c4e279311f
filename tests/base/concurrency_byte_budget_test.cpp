#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/concurrency/byte_budget.h"

namespace pelr::base {
namespace {

// A Hold gives its share back once, when it goes or is replaced, never
// again from the Hold it was moved out of (a second give-back would leave the
// budget owing and every later reservation waiting for ever).
TEST(ByteBudget, AShareIsGivenBackOnce) {
  ByteBudget budget(100);
  {
    ByteBudget::Hold first = budget.reserve(100);
    ByteBudget::Hold moved(std::move(first));
    ByteBudget::Hold assigned;
    assigned = std::move(moved);
  }
  // All of it is free again, and only once: two shares that fill it exactly.
  ByteBudget::Hold a = budget.reserve(60);
  ByteBudget::Hold b = budget.reserve(40);
}

// Many threads reserving at once: the shares held together never pass the
// budget, except a share larger than the whole budget, which is held alone;
// and every reservation gets through.
TEST(ByteBudget, SharesInFlightStayWithinTheBudget) {
  constexpr std::uint64_t kCapacity = 100;
  ByteBudget budget(kCapacity);
  std::atomic<std::uint64_t> in_flight{0};
  std::atomic<int> holders{0};
  std::atomic<std::uint64_t> most{0};
  std::atomic<int> beside_a_large_one{0};
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::uint32_t noise = static_cast<std::uint32_t>(t) + 1;
      for (int i = 0; i < 300; ++i) {
        noise = noise * 1664525u + 1013904223u;
        // Now and then one larger than the whole budget.
        const std::uint64_t bytes = (noise >> 8) % 17 == 0 ? 150 : 1 + (noise >> 8) % 45;
        ByteBudget::Hold hold = budget.reserve(bytes);
        const int others = holders++;
        const std::uint64_t now = in_flight += bytes;
        if (bytes > kCapacity && others > 0) ++beside_a_large_one;
        if (bytes <= kCapacity) {
          std::uint64_t seen = most.load();
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
        }
        std::this_thread::yield();
        in_flight -= bytes;
        --holders;
      }
      ++done;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(done.load(), 8);
  EXPECT_LE(most.load(), kCapacity);
  EXPECT_EQ(beside_a_large_one.load(), 0);
}

}  // namespace
}  // namespace pelr::base
