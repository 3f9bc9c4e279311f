/*
 * Works out a new matter's number by scanning the existing ones for the year's prefix, parsing the
 * digits after it and formatting one more than the greatest.
 */
#include "actors/matter_number.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace pelr::actors {

namespace {

// The counter of a number's rest after the prefix, if it is one.
std::optional<std::uint32_t> parse_counter(std::string_view rest) {
  // std::from_chars takes no plus sign, so one is cut off here; a second fails the digit check.
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty() ||
      !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // Digits alone can still overflow 32 bits: 4294967296 gives a range error and is ignored.
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string matter_number_prefix(std::int64_t year) {
  return fmt::format("MAT-{}-", year);
}

std::string next_matter_number(std::span<const std::string> numbers, std::int64_t year) {
  std::string prefix = matter_number_prefix(year);
  std::uint64_t highest = 0;
  for (std::string_view number : numbers) {
    if (!number.starts_with(prefix)) continue;
    if (auto counter = parse_counter(number.substr(prefix.size()))) {
      highest = std::max<std::uint64_t>(highest, *counter);
    }
  }
  return fmt::format("{}{:03}", prefix, highest + 1);
}

}  // namespace pelr::actors
