#include "shell/byte_replies.h"

#include <gtest/gtest.h>

#include <atomic>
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
