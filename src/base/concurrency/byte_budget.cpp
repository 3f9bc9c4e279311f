/*
 * Blocks a reservation until its bytes fit beside those already held, and returns them when the
 * Hold carrying them is destroyed or assigned over.
 */
#include "base/concurrency/byte_budget.h"

#include <utility>

namespace pelr::base {

ByteBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

ByteBudget::Hold& ByteBudget::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    give_back();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

ByteBudget::Hold::~Hold() {
  give_back();
}

void ByteBudget::Hold::give_back() {
  if (budget_ != nullptr) std::exchange(budget_, nullptr)->release(bytes_);
}

ByteBudget::Hold ByteBudget::reserve(std::uint64_t bytes) {
  std::unique_lock lock(mutex_);
  // With a capacity of 100 and 60 held, 40 goes through and 50 waits.
  freed_.wait(lock, [&] { return held_ == 0 || held_ + bytes <= capacity_; });
  held_ += bytes;
  return Hold(this, bytes);
}

void ByteBudget::release(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    held_ -= bytes;
  }
  // Waiters want different amounts, so waking just one could pick one that still does not fit.
  freed_.notify_all();
}

}  // namespace pelr::base
