#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "providers/key_store.h"

namespace pelr::providers {

// A KeyStore in process memory, for tests of everything above the platform
// store. `fail_with` makes every later operation fail as a broken store
// would. Thread-safe.
class MemoryKeyStore final : public KeyStore {
 public:
  Result<void> set(std::string_view account, std::string_view secret) override;
  Result<std::optional<std::string>> get(std::string_view account) override;
  Result<void> remove(std::string_view account) override;
  Result<void> probe() override;

  void fail_with(KeyStoreError kind, std::string detail);

 private:
  std::optional<Error> failure_locked() const;

  mutable std::mutex mutex_;  // guards everything below
  std::map<std::string, std::string, std::less<>> secrets_;
  std::optional<KeyStoreError> failure_;
  std::string failure_detail_;
};

}  // namespace pelr::providers
