#include "shell/byte_replies.h"

#include <utility>

#include "shell/random_key.h"

namespace pelr::shell {

std::string ByteReplies::put(std::string bytes) {
  std::string token = random_key();
  std::lock_guard lock(mutex_);
  drop_expired();
  kept_.insert_or_assign(token, Kept{std::move(bytes), clock_.steady_now() + kByteReplyLifetime});
  return token;
}

std::optional<std::string> ByteReplies::take(std::string_view token) {
  std::lock_guard lock(mutex_);
  drop_expired();
  auto kept = kept_.find(token);
  if (kept == kept_.end()) return std::nullopt;
  std::string bytes = std::move(kept->second.bytes);
  kept_.erase(kept);
  return bytes;
}

std::optional<std::string_view> ByteReplies::token_of_path(std::string_view path) {
  if (!path.starts_with(kByteReplyPath)) return std::nullopt;
  return path.substr(kByteReplyPath.size());
}

void ByteReplies::drop_expired() {
  const base::Clock::SteadyTime now = clock_.steady_now();
  std::erase_if(kept_, [&](const auto& entry) { return entry.second.expires <= now; });
}

}  // namespace pelr::shell
