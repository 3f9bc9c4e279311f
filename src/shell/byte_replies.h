#pragma once

// The bytes of command answers that reach the page outside the JSON reply. A
// document of tens of megabytes written as a JSON array of numbers is several
// times its size in text, copied on its way to the page and parsed there; its
// bytes instead wait here under a token the reply names, and the page's
// bridge script fetches them once from the application's own scheme.
//
//   std::string token = replies.put(std::move(bytes));   // a command's worker
//   std::optional<std::string> bytes = replies.take(token);  // the scheme
//
// A token is 128 random bits as hex, names one answer, and serves once: take
// hands the bytes over and forgets them. Nothing of the request besides the
// token is trusted: no path or id from it names a file.
//
// What waits is bounded, since a page that never fetches (it was reloaded, or
// a call was dropped) must not keep files in memory: an answer not taken
// within its lifetime is dropped when the lifetime ends, and when the answers
// waiting pass kByteReplyBudget together, the oldest are dropped until they
// fit. The newest answer is always kept, even one larger than the budget by
// itself: a file has no size limit, and it is the one the page is about to
// fetch. A dropped token takes nothing, which the page hears as an answer
// that never came.
//
// Thread-safe: any thread may put and take. Owns one thread, the sweeper,
// which wakes when the oldest answer's lifetime ends (on `clock`) and drops
// what has expired; it ends with the object.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/clock.h"

namespace pelr::shell {

// The path prefix under the application's origin the page fetches answers from.
inline constexpr std::string_view kByteReplyPath = "/.bytes/";

// How long an answer waits for the page to fetch it.
inline constexpr std::chrono::seconds kByteReplyLifetime{60};

// How many bytes may wait to be fetched, all answers together.
inline constexpr std::size_t kByteReplyBudget = std::size_t{256} * 1024 * 1024;

class ByteReplies {
 public:
  explicit ByteReplies(base::Clock& clock = base::real_clock());
  ByteReplies(const ByteReplies&) = delete;
  ByteReplies& operator=(const ByteReplies&) = delete;
  ~ByteReplies();

  // Keeps `bytes` and returns the token that takes them; drops the oldest
  // answers that no longer fit beside them.
  std::string put(std::string bytes);

  // The bytes kept under `token`, once; none for a token never given, already
  // taken, past its lifetime or dropped for newer answers.
  std::optional<std::string> take(std::string_view token);

  // How many bytes wait to be fetched now.
  std::size_t waiting_bytes() const;

  // The token a request path of the application's scheme names: what follows
  // kByteReplyPath; none for any other path.
  static std::optional<std::string_view> token_of_path(std::string_view path);

 private:
  struct Kept {
    std::string token;
    std::string bytes;
    base::Clock::SteadyTime expires;
  };
  // Drops the answer `oldest` names. Call with mutex_ held.
  void drop(std::map<std::uint64_t, Kept>::iterator oldest);
  // Drops what outlived its lifetime. Call with mutex_ held.
  void drop_expired();
  // The sweeper's loop, until stopping_.
  void sweep();

  base::Clock& clock_;
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  // In the order they were put, which is also the order they expire in.
  std::map<std::uint64_t, Kept> by_age_;
  std::map<std::string, std::uint64_t, std::less<>> by_token_;
  std::uint64_t next_age_ = 0;
  std::size_t waiting_ = 0;
  bool stopping_ = false;
  // Declared last: started once everything it touches exists, joined first.
  std::jthread sweeper_;
};

}  // namespace pelr::shell
