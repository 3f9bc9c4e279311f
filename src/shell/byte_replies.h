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
// hands the bytes over and forgets them. Bytes not taken within the lifetime
// are dropped (at the next put or take). Nothing of the request besides the
// token is trusted: no path or id from it names a file.
//
// Thread-safe: any thread may put and take.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace pelr::shell {

// The path prefix under the application's origin the page fetches answers from.
inline constexpr std::string_view kByteReplyPath = "/.bytes/";

// How long an answer waits for the page to fetch it.
inline constexpr std::chrono::seconds kByteReplyLifetime{60};

class ByteReplies {
 public:
  explicit ByteReplies(base::Clock& clock = base::real_clock()) : clock_(clock) {}

  // Keeps `bytes` and returns the token that takes them.
  std::string put(std::string bytes);

  // The bytes kept under `token`, once; none for a token never given, already
  // taken or past its lifetime.
  std::optional<std::string> take(std::string_view token);

  // The token a request path of the application's scheme names: what follows
  // kByteReplyPath; none for any other path.
  static std::optional<std::string_view> token_of_path(std::string_view path);

 private:
  struct Kept {
    std::string bytes;
    base::Clock::SteadyTime expires;
  };
  // Drops what outlived its lifetime. Call with mutex_ held.
  void drop_expired();

  base::Clock& clock_;
  std::mutex mutex_;  // guards kept_
  std::map<std::string, Kept, std::less<>> kept_;
};

}  // namespace pelr::shell
