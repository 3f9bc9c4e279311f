#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace pelr::documents::pdf {

// The most memory MuPDF may hold for one document, with the text kept from it.
inline constexpr std::uint64_t kMaxReadingMemory = 1024ull * 1024 * 1024;

// The longest one document's text may take to read.
inline constexpr std::chrono::milliseconds kMaxReadingTime = std::chrono::minutes(5);

// What reading one PDF may cost. A file's size says little about it: a few
// kilobytes of compressed content can unfold into gigabytes of characters or
// hours of drawing. Past either bound the reading stops with the bound's reason.
struct ReadingLimits {
  std::uint64_t memory_bytes = kMaxReadingMemory;
  // None: no bound (a reading that waits on other work between its MuPDF calls).
  std::optional<std::chrono::milliseconds> time = kMaxReadingTime;
};

// "this PDF needs too much memory to read; the limit is {} MB", the memory
// bound in MiB (rounded down).
std::string too_much_memory_reason(const ReadingLimits& limits);

// "this PDF takes too long to read; the limit is {}", the time bound in whole
// minutes ("5 minutes") when it is some, else in seconds rounded up ("1 second").
std::string too_long_reason(const ReadingLimits& limits);

}  // namespace pelr::documents::pdf
