#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "documents/docx/xml_conventions.h"

namespace pelr::documents::docx {

// The list definitions of a DOCX package: "word/numbering.xml" defines the
// lists, "word/styles.xml" attaches lists to paragraph styles. Parsing never
// fails: a fault in a part's XML ends that part's parse and keeps what was read
// before it; missing attributes and unparsable numbers only cost labels.

// Lists have levels 0 to 8; a definition of any deeper level can never give a
// label, so none is kept.
inline constexpr std::size_t kListLevels = 9;

enum class NumberFormat {
  kDecimal,
  kDecimalZero,
  kLowerLetter,
  kUpperLetter,
  kLowerRoman,
  kUpperRoman,
  kNone,
  kOther,
};

// From a `numFmt` value, compared exactly; every other scheme (bullets,
// ordinal words, ...) is kOther.
NumberFormat parse_number_format(std::string_view value);

// One level of a list definition.
struct LevelDef {
  // The label pattern, with placeholders %1 to %9.
  std::string lvl_text;
  std::uint32_t start = 1;
  // Every placeholder of this level's pattern is rendered in decimal.
  bool is_legal = false;
  // The level carries a restart rule and gets no label.
  bool restarts = false;
  NumberFormat format = NumberFormat::kOther;
};

// A level as one list instance uses it: the definition (shared, since many
// instances use one abstract definition) and the start after overrides.
struct ResolvedLevel {
  std::shared_ptr<const LevelDef> definition;
  std::uint32_t start = 1;
};
using ResolvedLevels = std::array<std::optional<ResolvedLevel>, kListLevels>;

// List instance id (num_id) to its levels; instances that change nothing of
// their abstract definition share its levels.
using ResolvedNumbering = std::unordered_map<std::uint32_t, std::shared_ptr<const ResolvedLevels>>;

// Reads the numbering part: abstract definitions, the instances that use them
// and their level and start overrides, resolved per instance.
ResolvedNumbering parse_numbering(std::string_view bytes);

struct StyleDef {
  std::optional<std::string> based_on;
  std::optional<NumberingPair> numbering;
};
using StyleTable = std::unordered_map<std::string, StyleDef>;

// Reads the styles part: each style's parent and list.
StyleTable parse_styles(std::string_view bytes);

}  // namespace pelr::documents::docx
