#pragma once

// The number a new matter gets: "MAT-" + its UTC year + "-" + a counter
// zero-padded to at least three digits (MAT-2025-007, MAT-2025-1000).
//
// The counter is one more than the greatest counter among the `numbers` that
// begin with that year's prefix (matter_number_prefix), 1 when none does. A counter counts
// only when the rest of the number after the prefix is decimal digits with at
// most one leading "+" and a value of at most 4294967295; other numbers (other
// years, "MAT-2025-12a", "MAT-2025-") are ignored. The arithmetic is 64-bit,
// so the number after MAT-2025-4294967295 is MAT-2025-4294967296.
//
// Numbers come from the read rows only: the number of a deleted matter, or of
// one whose row insert failed, can be given again. The numbers of other years
// and other shapes are ignored, so a caller may pass every number or only
// those with the prefix: the result is the same. Pure; any thread.

#include <cstdint>
#include <span>
#include <string>

namespace pelr::actors {

// "MAT-" + year + "-".
std::string matter_number_prefix(std::int64_t year);

std::string next_matter_number(std::span<const std::string> numbers, std::int64_t year);

}  // namespace pelr::actors
