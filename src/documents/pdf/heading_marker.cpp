/*
 * Recognises a clause number at the start of a string and returns it as text. The numbered and
 * bracketed forms measure how far the marker runs with a shared bracket scan and leave the final
 * acceptance to one cutting step; the keyword form checks its own token and what follows it. No
 * state is kept between calls.
 */
#include "documents/pdf/heading_marker.h"

#include <array>

#include "base/unicode.h"

namespace pelr::documents::pdf {

namespace {

constexpr std::size_t kMaxGroupDigits = 3;
constexpr std::size_t kMaxBracketChars = 6;
constexpr std::size_t kMaxKeywordToken = 7;

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_alphanumeric(char c) {
  return is_ascii_digit(c) || is_ascii_letter(c);
}

// Where a bracket scan stopped, and whether it got past at least one complete group.
struct Skip {
  std::size_t end;
  bool passed;
};

// Passes over every complete bracket group from `at`; the first incomplete one
// stops the skip at its "(".
Skip skip_bracket_groups(std::string_view s, std::size_t at) {
  bool passed = false;
  while (at < s.size() && s[at] == '(') {
    std::size_t inner = at + 1;
    // The bound stops the scan after six characters, so "(1234567)" meets "7" where ")" is needed
    // and is no group.
    while (inner < s.size() && inner - at - 1 < kMaxBracketChars &&
           is_ascii_alphanumeric(s[inner])) {
      ++inner;
    }
    if (inner == at + 1 || inner >= s.size() || s[inner] != ')') break;
    at = inner + 1;
    passed = true;
  }
  return {at, passed};
}

// Takes the first `end` characters as the marker unless a letter or digit comes next: "1.2(a)b"
// gives nothing.
std::optional<std::string> cut(std::string_view s, std::size_t end) {
  if (end < s.size() && is_ascii_alphanumeric(s[end])) return std::nullopt;
  std::string_view marker = s.substr(0, end);
  while (marker.ends_with('.')) marker.remove_suffix(1);
  if (marker.empty()) return std::nullopt;
  return std::string(marker);
}

std::optional<std::string> numbered(std::string_view s) {
  if (s.empty() || !is_ascii_digit(s[0])) return std::nullopt;
  std::size_t at = 0;
  std::size_t groups = 0;
  while (true) {
    std::size_t start = at;
    while (at < s.size() && is_ascii_digit(s[at])) ++at;
    if (at - start > kMaxGroupDigits) return std::nullopt;
    ++groups;
    // A dot joins two groups only when a digit follows it; for "1. Definitions" the loop ends with
    // `at` still on the dot.
    if (at + 1 < s.size() && s[at] == '.' && is_ascii_digit(s[at + 1])) {
      ++at;
      continue;
    }
    break;
  }
  // The dot is enough even for a single group, and bracket groups may follow it: "1.(a) x" gives
  // "1.(a)".
  if (at < s.size() && s[at] == '.') return cut(s, skip_bracket_groups(s, at + 1).end);
  Skip skip = skip_bracket_groups(s, at);
  // "12 months" stops here, while "1.2" passes by its two groups and "12(a)" by its bracket group.
  if (groups < 2 && !skip.passed) return std::nullopt;
  return cut(s, skip.end);
}

std::optional<std::string> bracketed(std::string_view s) {
  Skip skip = skip_bracket_groups(s, 0);
  if (!skip.passed) return std::nullopt;
  return cut(s, skip.end);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// Roman numerals are checked by their letters only, not their order. "IV", "12" and "B" pass; "of"
// and "1234" do not.
bool is_keyword_token(std::string_view token) {
  if (token.empty() || token.size() > kMaxKeywordToken) return false;
  if (token.find_first_not_of("IVXLCDMivxlcdm") == std::string_view::npos) return true;
  bool all_digits = token.find_first_not_of("0123456789") == std::string_view::npos;
  if (all_digits) return token.size() <= kMaxGroupDigits;
  return token.size() == 1;
}

std::optional<std::string> keyword(std::string_view s) {
  static constexpr std::array<std::string_view, 3> kKeywords = {"Schedule", "Annexure", "Part"};
  for (std::string_view word : kKeywords) {
    if (s.size() <= word.size() || !equals_ignoring_ascii_case(s.substr(0, word.size()), word) ||
        s[word.size()] != ' ') {
      continue;
    }
    std::string_view rest = base::trim_white_space_start(s.substr(word.size() + 1));
    std::size_t length = 0;
    while (length < rest.size() && is_ascii_alphanumeric(rest[length])) ++length;
    std::string_view token = rest.substr(0, length);
    // No two keywords begin alike, so once one has matched there is no point in trying the others.
    if (!is_keyword_token(token)) return std::nullopt;
    std::string_view after = base::trim_white_space_start(rest.substr(length));
    static constexpr std::array<std::string_view, 7> kFollowers = {"\u2014", "\u2013", "-", ":",
                                                                   ".",      ",",      ";"};
    // Keeps running prose out: "Part 2 of the" gives nothing, "Part 2: Fees" gives "Part 2".
    bool follows = after.empty();
    for (std::string_view follower : kFollowers) follows = follows || after.starts_with(follower);
    if (!follows) return std::nullopt;
    // The keyword keeps the case of the text, but the gap becomes one space.
    std::string marker(s.substr(0, word.size()));
    marker += ' ';
    marker += token;
    return marker;
  }
  return std::nullopt;
}

}  // namespace

// The forms start with a digit, a "(" and a letter respectively, so at most one can match a given
// text.
std::optional<std::string> parse_heading_marker(std::string_view text) {
  std::string_view s = base::trim_white_space_start(text);
  if (auto marker = numbered(s)) return marker;
  if (auto marker = bracketed(s)) return marker;
  return keyword(s);
}

}  // namespace pelr::documents::pdf
