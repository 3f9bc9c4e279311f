/*
 * Labels paragraphs by counting them per list instance and filling in the pattern of their level.
 * label_for settles which list and level apply, advances the counter, then has render write each
 * placeholder's number. Counting comes before the checks that can refuse a label, so an unlabelled
 * paragraph still moves the numbers of those after it. Counters are keyed by instance id, so two
 * instances that share one definition count separately.
 */
#include "documents/docx/list_numbering.h"

#include <fmt/format.h>

#include <limits>
#include <utility>

#include "base/unicode.h"

namespace pelr::documents::docx {

namespace {

// Parent styles can form a loop, such as A based on B based on A; this bound is what ends the
// search.
constexpr int kMaxStyleLookups = 16;
constexpr std::uint32_t kMaxLetterRepeats = 30;
constexpr std::uint32_t kMaxRoman = 3999;
// A pattern is a few characters in any real document; a longer one would
// make every label of the list that long, so it gives no label.
constexpr std::size_t kMaxPatternBytes = 1024;

// An empty string and nullopt differ for the caller: kNone leaves the placeholder blank and keeps
// the rest of the pattern, while nullopt cancels the whole label.
std::optional<std::string> render(NumberFormat format, std::uint32_t n) {
  switch (format) {
    case NumberFormat::kDecimal:
      return std::to_string(n);
    case NumberFormat::kDecimalZero:
      return fmt::format("{:02}", n);
    case NumberFormat::kLowerLetter:
      return letter_label(n, false);
    case NumberFormat::kUpperLetter:
      return letter_label(n, true);
    case NumberFormat::kLowerRoman: {
      auto label = roman_label(n);
      if (label) {
        for (char& c : *label) c = static_cast<char>(c - 'A' + 'a');
      }
      return label;
    }
    case NumberFormat::kUpperRoman:
      return roman_label(n);
    case NumberFormat::kNone:
      return std::string();
    case NumberFormat::kOther:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> letter_label(std::uint32_t n, bool upper_case) {
  if (n == 0) return std::nullopt;
  // For 28, (28 - 1) / 26 + 1 gives 2 repeats and 27 % 26 gives the second letter, so the label is
  // "bb".
  std::uint32_t repeats = (n - 1) / 26 + 1;
  if (repeats > kMaxLetterRepeats) return std::nullopt;
  char letter = static_cast<char>((upper_case ? 'A' : 'a') + (n - 1) % 26);
  return std::string(repeats, letter);
}

std::optional<std::string> roman_label(std::uint32_t n) {
  if (n < 1 || n > kMaxRoman) return std::nullopt;
  static constexpr std::pair<std::uint32_t, std::string_view> kNumerals[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string label;
  // Works only with the values in descending order and the subtractive pairs among them: 1994
  // takes M, CM, XC and IV in turn, giving "MCMXCIV".
  for (const auto& [value, letters] : kNumerals) {
    while (n >= value) {
      label += letters;
      n -= value;
    }
  }
  return label;
}

std::optional<NumberingPair> ListNumbering::style_numbering(std::string_view style_id) const {
  std::string id(style_id);
  for (int lookup = 0; lookup < kMaxStyleLookups; ++lookup) {
    auto style = styles_.find(id);
    if (style == styles_.end()) return std::nullopt;
    if (style->second.numbering) return style->second.numbering;
    if (!style->second.based_on) return std::nullopt;
    id = *style->second.based_on;
  }
  return std::nullopt;
}

std::optional<std::string> ListNumbering::label_for(std::optional<NumberingPair> own,
                                                    std::optional<std::string_view> style_id) {
  // The paragraph's own pair wins even when its list instance is 0, so such a paragraph stays
  // unnumbered although its style has a list.
  std::optional<NumberingPair> pair = own;
  if (!pair && style_id) pair = style_numbering(*style_id);
  if (!pair || pair->num_id == 0 || pair->level >= kListLevels) return std::nullopt;
  auto instance = numbering_.find(pair->num_id);
  if (instance == numbering_.end()) return std::nullopt;
  const ResolvedLevels& levels = *instance->second;

  Counters& counters = counters_[pair->num_id];
  Counter& counter = counters[pair->level];
  // The first paragraph of a level takes the start value and later ones add one. At the maximum
  // the counter stays put, since wrapping would bring it back to 0.
  if (counter.set) {
    if (counter.value < std::numeric_limits<std::uint32_t>::max()) ++counter.value;
  } else {
    counter.value = levels[pair->level] ? levels[pair->level]->start : 1;
  }
  counter.set = true;
  // A paragraph makes the deeper levels begin again: after 1, 1.1, 1.2 and 2, the next
  // second-level paragraph is 2.1.
  for (std::size_t deeper = pair->level + 1; deeper < kListLevels; ++deeper) {
    counters[deeper].set = false;
  }

  const auto& own_level = levels[pair->level];
  if (!own_level) return std::nullopt;
  const LevelDef& definition = *own_level->definition;
  if (definition.restarts || definition.format == NumberFormat::kOther) return std::nullopt;
  const std::string& pattern = definition.lvl_text;
  if (pattern.size() > kMaxPatternBytes) return std::nullopt;

  std::string label;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    bool placeholder =
        c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9';
    if (!placeholder) {
      label += c;
      continue;
    }
    std::size_t k = static_cast<std::size_t>(pattern[++i] - '1');
    if (k > pair->level || !levels[k]) return std::nullopt;
    // A shallower level not yet counted shows its start value but stays unset. With starts of 1,
    // an opening second-level paragraph reads "1.1", and the first top-level one after it is still
    // 1.
    std::uint32_t value = counters[k].set ? counters[k].value : levels[k]->start;
    NumberFormat format =
        definition.is_legal ? NumberFormat::kDecimal : levels[k]->definition->format;
    auto rendered = render(format, value);
    if (!rendered) return std::nullopt;
    label += *rendered;
  }
  std::string_view trimmed = base::trim_white_space(label);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace pelr::documents::docx
