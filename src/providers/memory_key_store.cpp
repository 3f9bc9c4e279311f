/*
 * Keeps secrets in a map and lets a caller switch the store into a failing state. The operations
 * take the mutex and then ask failure_locked before they touch the map, so a failure set by
 * fail_with reaches them all in the same way.
 */
#include "providers/memory_key_store.h"

namespace pelr::providers {

// The caller must already hold mutex_: std::mutex is not recursive, so this function must not lock
// it again.
std::optional<Error> MemoryKeyStore::failure_locked() const {
  if (!failure_) return std::nullopt;
  return key_store_error(*failure_, failure_detail_);
}

Result<void> MemoryKeyStore::set(std::string_view account, std::string_view secret) {
  std::lock_guard lock(mutex_);
  if (auto failure = failure_locked()) return fail(std::move(*failure));
  secrets_.insert_or_assign(std::string(account), std::string(secret));
  return {};
}

Result<std::optional<std::string>> MemoryKeyStore::get(std::string_view account) {
  std::lock_guard lock(mutex_);
  if (auto failure = failure_locked()) return fail(std::move(*failure));
  auto found = secrets_.find(account);
  if (found == secrets_.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second);
}

Result<void> MemoryKeyStore::remove(std::string_view account) {
  std::lock_guard lock(mutex_);
  if (auto failure = failure_locked()) return fail(std::move(*failure));
  if (auto found = secrets_.find(account); found != secrets_.end()) secrets_.erase(found);
  return {};
}

Result<void> MemoryKeyStore::probe() {
  std::lock_guard lock(mutex_);
  if (auto failure = failure_locked()) return fail(std::move(*failure));
  return {};
}

// Entries stay in the map but cannot be reached from then on; a second call replaces the failure.
void MemoryKeyStore::fail_with(KeyStoreError kind, std::string detail) {
  std::lock_guard lock(mutex_);
  failure_ = kind;
  failure_detail_ = std::move(detail);
}

}  // namespace pelr::providers
