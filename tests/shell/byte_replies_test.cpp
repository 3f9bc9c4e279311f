#include "shell/byte_replies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"

namespace pelr::shell {
namespace {

TEST(ByteReplies, ServesEachAnswerOnceUnderItsOwnToken) {
  base::ManualClock clock;
  ByteReplies replies(clock);
  const std::string first = replies.put(std::string("%PDF\0\xff", 6));
  const std::string second = replies.put("");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;

  EXPECT_EQ(replies.take(second), std::optional<std::string>(""));
  EXPECT_EQ(replies.take(first), std::optional<std::string>(std::string("%PDF\0\xff", 6)));
  // Taken once: a second fetch of the same token gets nothing.
  EXPECT_EQ(replies.take(first), std::nullopt);
  EXPECT_EQ(replies.take(second), std::nullopt);
}

TEST(ByteReplies, UnknownTokensGetNothing) {
  base::ManualClock clock;
  ByteReplies replies(clock);
  const std::string token = replies.put("bytes");
  for (const std::string& other :
       {std::string(), token.substr(0, 31), token + "0", "../" + token, std::string(32, '0')}) {
    EXPECT_EQ(replies.take(other), std::nullopt) << other;
  }
  EXPECT_EQ(replies.take(token), std::optional<std::string>("bytes"));
}

TEST(ByteReplies, AnswersExpireUnfetched) {
  base::ManualClock clock;
  ByteReplies replies(clock);
  const std::string early = replies.put("early");
  clock.advance(kByteReplyLifetime - std::chrono::seconds(1));
  const std::string late = replies.put("late");
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(replies.take(early), std::nullopt);
  EXPECT_EQ(replies.take(late), std::optional<std::string>("late"));
}

// Waits (in real time, briefly) for the sweeper thread to have acted.
bool eventually(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Answers nobody fetches are gone when their lifetime ends, with no call to
// drop them: a page that never fetches must not keep files in memory.
TEST(ByteReplies, AnswersAreDroppedWhenTheirLifetimeEnds) {
  base::ManualClock clock;
  ByteReplies replies(clock);
  const std::string early = replies.put(std::string(1000, 'e'));
  clock.advance(kByteReplyLifetime / 2);
  const std::string late = replies.put(std::string(10, 'l'));
  EXPECT_EQ(replies.waiting_bytes(), 1010u);

  clock.advance(kByteReplyLifetime / 2);
  EXPECT_TRUE(eventually([&] { return replies.waiting_bytes() == 10; })) << replies.waiting_bytes();
  clock.advance(kByteReplyLifetime / 2);
  EXPECT_TRUE(eventually([&] { return replies.waiting_bytes() == 0; })) << replies.waiting_bytes();
  EXPECT_EQ(replies.take(early), std::nullopt);
  EXPECT_EQ(replies.take(late), std::nullopt);

  // The sweeper waits for the next answer as it did for the first.
  const std::string again = replies.put("again");
  clock.advance(kByteReplyLifetime);
  EXPECT_TRUE(eventually([&] { return replies.waiting_bytes() == 0; }));
  EXPECT_EQ(replies.take(again), std::nullopt);
}

// Answers waiting together stay within the budget: the oldest go first, and
// the newest stays even when it alone is larger.
TEST(ByteReplies, TheOldestAreDroppedPastTheBudget) {
  constexpr std::size_t kMiB = 1024 * 1024;
  struct Case {
    std::string name;
    std::vector<std::size_t> mib;     // the answers put, oldest first
    std::set<std::size_t> survivors;  // the indexes still there to take
  };
  for (const Case& c : std::vector<Case>{
           {"300 MiB in twelve answers",
            std::vector<std::size_t>(12, 25),
            {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
           {"exactly the budget", {128, 128}, {0, 1}},
           {"one answer larger than the budget", {1, 257}, {1}},
       }) {
    base::ManualClock clock;
    ByteReplies replies(clock);
    std::vector<std::string> tokens;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < c.mib.size(); ++i) {
      tokens.push_back(replies.put(std::string(c.mib[i] * kMiB, static_cast<char>('a' + i))));
      if (c.survivors.contains(i)) kept += c.mib[i] * kMiB;
    }
    EXPECT_EQ(replies.waiting_bytes(), kept) << c.name;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::optional<std::string> bytes = replies.take(tokens[i]);
      // Compared here, not printed: a failure would print megabytes.
      const bool own = bytes && bytes->size() == c.mib[i] * kMiB &&
                       bytes->find_first_not_of(static_cast<char>('a' + i)) == std::string::npos;
      EXPECT_EQ(bytes.has_value(), c.survivors.contains(i)) << c.name << " #" << i;
      if (bytes) EXPECT_TRUE(own) << c.name << " #" << i;
    }
    EXPECT_EQ(replies.waiting_bytes(), 0u) << c.name;
  }
}

// What the page took no longer counts against the budget.
TEST(ByteReplies, TakenAnswersLeaveTheBudget) {
  constexpr std::size_t kHalf = kByteReplyBudget / 2 + 1;
  base::ManualClock clock;
  ByteReplies replies(clock);
  const std::string first = replies.put(std::string(kHalf, 'a'));
  ASSERT_TRUE(replies.take(first).has_value());
  const std::string second = replies.put(std::string(kHalf, 'b'));
  const std::string third = replies.put("c");
  EXPECT_EQ(replies.waiting_bytes(), kHalf + 1);
  EXPECT_TRUE(replies.take(second).has_value());
  EXPECT_TRUE(replies.take(third).has_value());
}

TEST(ByteReplies, TokenOfPath) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> token;
  };
  for (const Case& c : std::vector<Case>{{"/.bytes/abc", "abc"},
                                         {"/.bytes/", ""},
                                         {"/.bytes", std::nullopt},
                                         {"/assets/.bytes/abc", std::nullopt},
                                         {"/index.html", std::nullopt}}) {
    EXPECT_EQ(ByteReplies::token_of_path(c.path), c.token) << c.path;
  }
}

// Answers put and taken from many threads at once each reach exactly one
// taker, with their own bytes.
TEST(ByteReplies, ConcurrentPutsAndTakes) {
  ByteReplies replies;
  constexpr int kThreads = 8;
  constexpr int kEach = 200;
  std::atomic<int> served{0};
  std::atomic<int> wrong{0};
  std::vector<std::string> tokens(kThreads * kEach);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        tokens[t * kEach + i] = replies.put(std::to_string(t * kEach + i));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  threads.clear();
  EXPECT_EQ(std::set<std::string>(tokens.begin(), tokens.end()).size(), tokens.size());
  // Every thread tries every token; each answer goes to one of them.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (std::optional<std::string> bytes = replies.take(tokens[i])) {
          ++served;
          if (*bytes != std::to_string(i)) ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(served.load(), kThreads * kEach);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace pelr::shell
