/*
 * Holds answers in two maps that change together under one mutex: by age, which owns the bytes and
 * gives the order of dropping, and by token, which leads to the age. Both put and take clear
 * expired answers themselves, so correctness does not depend on when the sweeper wakes.
 */
#include "shell/byte_replies.h"

#include <pthread.h>

#include <utility>

#include "shell/random_key.h"

namespace pelr::shell {

ByteReplies::ByteReplies(base::Clock& clock) : clock_(clock) {
  sweeper_ = std::jthread([this] {
    pthread_setname_np(pthread_self(), "byte-replies");
    sweep();
  });
}

ByteReplies::~ByteReplies() {
  {
    // Set under the lock so that the sweeper cannot miss it between testing its condition and
    // starting to wait. The sweeper's own destructor then joins it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

std::string ByteReplies::put(std::string bytes) {
  std::string token = random_key();
  {
    std::lock_guard lock(mutex_);
    drop_expired();
    const std::uint64_t age = next_age_++;
    waiting_ += bytes.size();
    by_token_.insert_or_assign(token, age);
    // With 200 MiB waiting, a new answer of 100 MiB makes 300, over the budget of 256, so the loop
    // below drops the older one and leaves 100.
    by_age_.emplace(age, Kept{token, std::move(bytes), clock_.steady_now() + kByteReplyLifetime});
    while (waiting_ > kByteReplyBudget && by_age_.size() > 1) drop(by_age_.begin());
  }
  // The sweeper may be idle, waiting for something to wait on.
  changed_.notify_all();
  return token;
}

std::optional<std::string> ByteReplies::take(std::string_view token) {
  std::lock_guard lock(mutex_);
  drop_expired();
  auto named = by_token_.find(token);
  if (named == by_token_.end()) return std::nullopt;
  auto kept = by_age_.find(named->second);
  std::string bytes = std::move(kept->second.bytes);
  // Counted from the moved-to string, as the kept one no longer has its size.
  waiting_ -= bytes.size();
  by_age_.erase(kept);
  by_token_.erase(named);
  return bytes;
}

std::size_t ByteReplies::waiting_bytes() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::optional<std::string_view> ByteReplies::token_of_path(std::string_view path) {
  if (!path.starts_with(kByteReplyPath)) return std::nullopt;
  return path.substr(kByteReplyPath.size());
}

void ByteReplies::drop(std::map<std::uint64_t, Kept>::iterator oldest) {
  // The entry in by_age_ goes last, because the size and the token are read from it.
  waiting_ -= oldest->second.bytes.size();
  by_token_.erase(oldest->second.token);
  by_age_.erase(oldest);
}

void ByteReplies::drop_expired() {
  // One lifetime for all answers puts the earliest expiry in front, so the loop can stop at the
  // first live one.
  const base::Clock::SteadyTime now = clock_.steady_now();
  while (!by_age_.empty() && by_age_.begin()->second.expires <= now) drop(by_age_.begin());
}

void ByteReplies::sweep() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    drop_expired();
    if (by_age_.empty()) {
      changed_.wait(lock, [&] { return stopping_ || !by_age_.empty(); });
    } else {
      // The oldest expires first; a take or a drop meanwhile only makes
      // this wake-up early, and the loop then waits for the next one.
      clock_.wait_until(changed_, lock, by_age_.begin()->second.expires, [&] { return stopping_; });
    }
  }
}

}  // namespace pelr::shell
