#include "documents/pdf/reading_budget.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"

namespace pelr::documents::pdf {

namespace {

// Each block starts with its size, so that a release knows what it gives
// back; the room it takes keeps MuPDF's blocks aligned as malloc's are.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::size_t size_of(void* block) {
  std::size_t size = 0;
  std::memcpy(&size, static_cast<char*>(block) - kHeader, sizeof size);
  return size;
}

void* start(void* raw, std::size_t size) {
  std::memcpy(raw, &size, sizeof size);
  return static_cast<char*>(raw) + kHeader;
}

}  // namespace

ReadingBudget::ReadingBudget(ReadingLimits limits)
    : limits_(limits), allocator_{this, allocate, reallocate, release} {
  if (!limits_.time) return;
  auto deadline = base::real_clock().steady_now() + *limits_.time;
  watch_ = std::jthread([this, deadline] {
    if (!ended_.wait_until(base::real_clock(), deadline)) pass(Bound::kTime);
  });
}

ReadingBudget::~ReadingBudget() {
  ended_.fire();
}

bool ReadingBudget::take(std::uint64_t bytes) {
  if (passed_.load() == Bound::kTime) return false;
  // A request past the whole cap is refused before it is added, so that a
  // size near the top of the range cannot wrap the sum below the cap.
  if (bytes > limits_.memory_bytes) {
    pass(Bound::kMemory);
    return false;
  }
  if (held_.fetch_add(bytes) + bytes <= limits_.memory_bytes) return true;
  held_.fetch_sub(bytes);
  pass(Bound::kMemory);
  return false;
}

void ReadingBudget::pass(Bound bound) {
  Bound none = Bound::kNone;
  passed_.compare_exchange_strong(none, bound);
  // MuPDF reads the flag without synchronising; it only ever goes from 0 to 1.
  if (bound == Bound::kTime) std::atomic_ref<int>(cookie_.abort).store(1);
}

bool ReadingBudget::hold(std::uint64_t bytes) {
  return take(bytes);
}

std::optional<Error> ReadingBudget::exceeded() const {
  switch (passed_.load()) {
    case Bound::kNone:
      return std::nullopt;
    case Bound::kMemory:
      return Error(PdfErrorKind::kTooMuchMemory, too_much_memory_reason(limits_));
    case Bound::kTime:
      return Error(PdfErrorKind::kTooLong, too_long_reason(limits_));
  }
  return std::nullopt;
}

void* ReadingBudget::allocate(void* user, std::size_t size) {
  auto* budget = static_cast<ReadingBudget*>(user);
  if (size > SIZE_MAX - kHeader || !budget->take(size)) return nullptr;
  void* raw = std::malloc(size + kHeader);
  if (raw == nullptr) {
    budget->held_.fetch_sub(size);
    return nullptr;
  }
  return start(raw, size);
}

void* ReadingBudget::reallocate(void* user, void* old, std::size_t size) {
  if (old == nullptr) return allocate(user, size);
  auto* budget = static_cast<ReadingBudget*>(user);
  std::size_t old_size = size_of(old);
  if (size > SIZE_MAX - kHeader) return nullptr;
  if (size > old_size && !budget->take(size - old_size)) return nullptr;
  void* raw = std::realloc(static_cast<char*>(old) - kHeader, size + kHeader);
  if (raw == nullptr) {
    if (size > old_size) budget->held_.fetch_sub(size - old_size);
    return nullptr;
  }
  if (size < old_size) budget->held_.fetch_sub(old_size - size);
  return start(raw, size);
}

void ReadingBudget::release(void* user, void* block) {
  if (block == nullptr) return;
  static_cast<ReadingBudget*>(user)->held_.fetch_sub(size_of(block));
  std::free(static_cast<char*>(block) - kHeader);
}

}  // namespace pelr::documents::pdf
