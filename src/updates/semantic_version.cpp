/*
 * Parses version texts into their parts and ranks two parsed versions. Parsing peels the text from
 * the right, first build metadata, then pre-release, and what remains must be exactly three
 * numbers. Comparison walks the parts from the left and stops at the first difference. Both work
 * on their arguments alone and keep no state.
 */
#include "updates/semantic_version.h"

#include <algorithm>
#include <charconv>

namespace pelr::updates {

namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Refuses "01" but takes "0". A number beyond 64 bits, such as 18446744073709551616, makes
// from_chars report an error and is refused too, not wrapped.
std::optional<std::uint64_t> read_number(std::string_view text) {
  if (!is_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits at dots. "a." leaves an empty last part and is refused, as is an empty text. With
// `numbers_strict`, "01" is refused; build metadata is read without it and may hold "01".
std::optional<std::vector<std::string>> read_identifiers(std::string_view text,
                                                         bool numbers_strict) {
  std::vector<std::string> out;
  while (true) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (!is_identifier(part)) return std::nullopt;
    if (numbers_strict && is_digits(part) && part.size() > 1 && part.front() == '0') {
      return std::nullopt;
    }
    out.emplace_back(part);
    if (dot == std::string_view::npos) return out;
    text.remove_prefix(dot + 1);
  }
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_number = is_digits(a);
  const bool b_number = is_digits(b);
  if (a_number && b_number) {
    // Compared as numbers without parsing, so no size limit applies.
    const auto a_trim = a.substr(std::min(a.find_first_not_of('0'), a.size()));
    // For all zeros find_first_not_of gives npos, which min turns into the size, leaving an empty
    // text that ranks below other numbers. Without leading zeros the longer number is larger: "9"
    // ranks below "10" by length, and equal lengths compare digit by digit.
    const auto b_trim = b.substr(std::min(b.find_first_not_of('0'), b.size()));
    if (a_trim.size() != b_trim.size()) return a_trim.size() <=> b_trim.size();
    return a_trim.compare(b_trim) <=> 0;
  }
  if (a_number != b_number)
    return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto order = compare_identifier(a[i], b[i]); order != 0) return order;
  }
  // With an equal common part the shorter list ranks lower: "alpha" comes before "alpha.1".
  return a.size() <=> b.size();
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // The plus is sought before the dash because build metadata may itself contain dashes:
  // "1.0.0+a-b" has no pre-release.
  const auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = read_identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  const auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    auto pre = read_identifiers(text.substr(dash + 1), true);
    if (!pre) return std::nullopt;
    version.pre_release = std::move(*pre);
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (int i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i == 2) != (dot == std::string_view::npos)) return std::nullopt;
    auto number = read_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[i] = *number;
    text = i == 2 ? std::string_view() : text.substr(dot + 1);
  }
  return version;
}

std::string_view strip_version_prefix(std::string_view text) {
  while (text.starts_with('v')) text.remove_prefix(1);
  return text;
}

std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  if (a.major != b.major) return a.major <=> b.major;
  if (a.minor != b.minor) return a.minor <=> b.minor;
  if (a.patch != b.patch) return a.patch <=> b.patch;
  // Handled before the list comparison, which would rank an empty list lowest: 1.0.0-rc.1 must
  // come before 1.0.0.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto order = compare_lists(a.pre_release, b.pre_release); order != 0) return order;
  if (a.build.empty() != b.build.empty()) {
    return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  // Leading zeros do not count here, so 1.0.0+01 and 1.0.0+1 compare as equal although operator==
  // tells them apart.
  return compare_lists(a.build, b.build);
}

}  // namespace pelr::updates
