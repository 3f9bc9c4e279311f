/*
 * Folds UTF-8 text into the characters that matching compares, with append_normalized as the one
 * loop behind both the run and the quote functions. ASCII goes through a lookup table; other
 * characters are decoded and passed to append_non_ascii. Both paths extend chars and origin in
 * step, so the two lists stay equally long when origins are wanted. Because document runs and
 * quote fragments are folded alike, find_fragment can compare them exactly.
 */
#include "domain/citations/text_normalization.h"

#include <array>

#include "base/unicode.h"

namespace pelr::domain::citations {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Most document text is ASCII, which needs neither decoding, decomposition nor a
// property lookup: it is read byte by byte through this table of what each ASCII
// character normalises to (0 for nothing).
constexpr std::array<char, 128> kAsciiNormalized = [] {
  std::array<char, 128> table{};
  for (char c = '0'; c <= '9'; ++c) table[c] = c;
  for (char c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = c;
  return table;
}();

void append_non_ascii(char32_t c, std::size_t index, std::u32string& chars,
                      std::vector<std::size_t>* origin) {
  std::u32string decomposed;
  base::append_compatibility_decomposition(c, decomposed);
  for (const char32_t d : decomposed) {
    // The filter runs after decomposition, so "é" splits into "e" and a combining accent and only
    // the "e" is kept.
    if (!base::is_alphanumeric(d)) continue;
    const std::size_t before = chars.size();
    base::append_full_lower_case(d, chars);
    // Lower-casing may append several characters, so the growth of chars decides how often index
    // is repeated: the ligature "ﬁ" at index 4 adds "f", "i" and the origins 4, 4.
    if (origin != nullptr) origin->insert(origin->end(), chars.size() - before, index);
  }
}

}  // namespace

void append_normalized(std::string_view text, std::u32string& chars,
                       std::vector<std::size_t>* origin) {
  std::size_t index = 0;
  // pos counts bytes and index counts characters, dropped ones included. In "é-1" the "1" is at
  // byte 3 but gets origin 2.
  for (std::size_t pos = 0; pos < text.size(); ++index) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (const char c = kAsciiNormalized[byte]; c != 0) {
        chars.push_back(static_cast<char32_t>(c));
        if (origin != nullptr) origin->push_back(index);
      }
      ++pos;
      continue;
    }
    const auto decoded = base::decode_utf8_at(text, pos);
    pos += decoded.size;
    append_non_ascii(decoded.value, index, chars, origin);
  }
}

NormalizedText normalize_with_offsets(std::string_view text) {
  NormalizedText normalized;
  append_normalized(text, normalized.chars, &normalized.origin);
  return normalized;
}

NormalizedRuns normalize_runs(const std::vector<std::string>& runs) {
  NormalizedRuns normalized;
  normalized.runs.reserve(runs.size());
  for (const auto& run : runs) {
    NormalizedRun& r = normalized.runs.emplace_back();
    // Must be read before this run is joined to the text. Runs "Ab-", "" and "c1" start at 0, 2
    // and 2 in "abc1".
    r.start = normalized.text.size();
    append_normalized(run, r.chars, &r.origin);
    normalized.text += r.chars;
  }
  return normalized;
}

std::vector<std::u32string> split_quote_fragments(std::string_view quote) {
  std::vector<std::u32string> fragments;
  auto add = [&](std::string_view piece) {
    std::u32string chars;
    append_normalized(piece, chars, nullptr);
    if (!chars.empty()) fragments.push_back(std::move(chars));
  };
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < quote.size()) {
    if (quote[pos] == '.') {
      const std::size_t dots = pos;
      while (pos < quote.size() && quote[pos] == '.') ++pos;
      // Shorter dot runs leave start alone and stay inside the piece: "a..b" gives "ab", while
      // "a....b" gives "a" and "b".
      if (pos - dots >= 3) {
        add(quote.substr(start, dots - start));
        start = pos;
      }
    } else if (quote.substr(pos).starts_with(kEllipsis)) {
      add(quote.substr(start, pos - start));
      pos += kEllipsis.size();
      start = pos;
    } else {
      ++pos;
    }
  }
  add(quote.substr(start));
  return fragments;
}

std::optional<std::size_t> find_fragment(std::u32string_view haystack, std::u32string_view needle) {
  // A plain find would report an empty needle at position 0, so it is refused first.
  if (needle.empty() || needle.size() > haystack.size()) return std::nullopt;
  const std::size_t at = haystack.find(needle);
  if (at == std::u32string_view::npos) return std::nullopt;
  return at;
}

}  // namespace pelr::domain::citations
