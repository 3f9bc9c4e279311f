#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "documents/docx/numbering.h"

namespace pelr::documents::docx {

// The list labels of one document ("1.", "1.2", "(a)", "iv."), computed while
// its paragraphs are visited in document order: the definitions are fixed, and
// each call of `label_for` advances the counters, so labels depend on the
// order of the calls.
//
// Lives for one extraction; owned by one thread.
class ListNumbering {
 public:
  ListNumbering(ResolvedNumbering numbering, StyleTable styles)
      : numbering_(std::move(numbering)), styles_(std::move(styles)) {}

  // The label of the next paragraph, counting it in its list. The pair is the
  // paragraph's own, else its style's (following parent styles, at most 16
  // look-ups). Without a pair, with list instance 0, an unknown instance or a
  // level above 8 nothing is counted. A counted paragraph still gets no label
  // when its level is undefined, restarts, has a format outside the supported
  // set, or its pattern refers to a deeper or undefined level, or to a value
  // that its format cannot render.
  std::optional<std::string> label_for(std::optional<NumberingPair> own,
                                       std::optional<std::string_view> style_id);

 private:
  struct Counter {
    bool set = false;
    std::uint32_t value = 0;
  };
  using Counters = std::array<Counter, kListLevels>;

  std::optional<NumberingPair> style_numbering(std::string_view style_id) const;

  ResolvedNumbering numbering_;
  StyleTable styles_;
  std::unordered_map<std::uint32_t, Counters> counters_;
};

// Lists in letters: the letter at (n - 1) mod 26 of a..z, written
// (n - 1) div 26 + 1 times ("a", "z", "aa", "zz", "aaa"). Nothing for 0, and
// nothing past 30 repeats (n > 780): word processors stop there too, and the
// bound keeps a crafted start value from making labels of millions of letters.
std::optional<std::string> letter_label(std::uint32_t n, bool upper_case);

// Upper-case roman numerals; nothing outside 1 to 3999.
std::optional<std::string> roman_label(std::uint32_t n);

}  // namespace pelr::documents::docx
