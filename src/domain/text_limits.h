#pragma once

// The two text rules every limit of the decisions is written in.
//
// A text is blank when nothing is left after removing Unicode White_Space
// characters from both ends (U+200B and U+180E are not White_Space). A length
// is the number of Unicode scalar values of the whole text as received,
// leading and trailing blanks included: never bytes, never UTF-16 units.
// Limits are inclusive: a limit of 200 passes 200 characters and fails 201.
// Accepted texts go into events exactly as received; the trimming only
// decides blankness.
//
// Pure; any thread.

#include <cstddef>
#include <string_view>

namespace pelr::domain {

bool is_blank(std::string_view text);

// True when `text` has more than `limit` characters.
bool is_longer_than(std::string_view text, std::size_t limit);

}  // namespace pelr::domain
