#include "base/present_copy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace pelr::base {

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

// Below this, a copy's page faults are too few to be worth a call.
constexpr std::size_t kPresentFrom = std::size_t{1} << 20;

}  // namespace

void make_present(char* data, std::size_t bytes) {
  if (bytes < kPresentFrom) return;
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (to <= from) return;
  // Only whole pages inside the block; a refusal leaves them to fault in.
  (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

void make_room(std::string& text, std::size_t more) {
  const std::size_t needed = text.size() + more;
  if (needed <= text.capacity()) return;
  std::string grown;
  grown.reserve(std::max(needed, 2 * text.capacity()));
  make_present(grown.data(), grown.capacity());
  grown.append(text);
  text.swap(grown);
}

std::string present_copy(std::string_view text) {
  std::string copy;
  copy.reserve(text.size());
  make_present(copy.data(), text.size());
  copy.append(text);
  return copy;
}

}  // namespace pelr::base
