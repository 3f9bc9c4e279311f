/*
 * Resolves the numbering part into the levels that each list instance uses. The element walk
 * drives NumberingParser: opening tags fill the fields of the element being read, and closing tags
 * commit them, so an element cut off by an XML fault is not stored. Instances are joined to
 * abstract definitions only in resolve, after the walk, so either may come first in the part. When
 * an id is repeated, the last one stored wins.
 */
#include "documents/docx/numbering.h"

#include <map>
#include <vector>

#include "documents/docx/element_walk.h"
#include "documents/xml/references.h"

namespace pelr::documents::docx {

namespace {

using LevelSlots = std::array<std::shared_ptr<const LevelDef>, kListLevels>;

// What one instance changes at one level: a whole replacement definition, another start value, or
// both.
struct LevelOverride {
  std::shared_ptr<const LevelDef> level;
  std::optional<std::uint32_t> start_override;
};

struct NumberingInstance {
  std::uint32_t num_id = 0;
  std::uint32_t abstract_id = 0;
  std::map<std::uint8_t, LevelOverride> overrides;
};

void store_level(LevelSlots& slots, std::size_t index, std::shared_ptr<const LevelDef> level) {
  if (index < kListLevels) slots[index] = std::move(level);
}

// The start is copied out of the definition so that an instance can change it without touching the
// LevelDef that others share. Undefined levels stay empty.
std::shared_ptr<const ResolvedLevels> resolve_slots(const LevelSlots& slots) {
  auto levels = std::make_shared<ResolvedLevels>();
  for (std::size_t i = 0; i < kListLevels; ++i) {
    if (slots[i]) (*levels)[i] = ResolvedLevel{slots[i], slots[i]->start};
  }
  return levels;
}

class NumberingParser {
 public:
  void on_start(std::string_view name, std::string_view attributes) {
    if (name == "abstractNum") {
      abstract_id_ = attribute_u32(attributes, "abstractNumId");
      abstract_levels_ = {};
      linked_ = false;
    } else if (name == "styleLink" || name == "numStyleLink") {
      linked_ = true;
    } else if (name == "lvl") {
      auto index = attribute_u32(attributes, "ilvl");
      level_.reset();
      // The bound keeps the cast from wrapping, which would turn level 256 into level 0. Without a
      // usable index level_ stays empty, and the children of this element are ignored.
      if (index && *index < 256) {
        level_ = LevelDef{};
        level_index_ = static_cast<std::uint8_t>(*index);
      }
    } else if (level_ && name == "start") {
      if (auto start = attribute_u32(attributes, "val")) level_->start = *start;
    } else if (level_ && name == "numFmt") {
      if (auto format = xml::attribute_value(attributes, "val")) {
        level_->format = parse_number_format(*format);
      }
    } else if (level_ && name == "lvlText") {
      if (auto text = xml::attribute_value(attributes, "val")) level_->lvl_text = std::move(*text);
    } else if (level_ && name == "isLgl") {
      level_->is_legal = true;
    } else if (level_ && name == "lvlRestart") {
      level_->restarts = true;
    } else if (name == "num") {
      num_id_ = attribute_u32(attributes, "numId");
      instance_abstract_id_.reset();
      overrides_.clear();
    } else if (name == "abstractNumId") {
      // The instance refers to its abstract definition by this child element; the attribute of the
      // same name on abstractNum is read above.
      if (num_id_) instance_abstract_id_ = attribute_u32(attributes, "val");
    } else if (name == "lvlOverride") {
      auto index = attribute_u32(attributes, "ilvl");
      in_override_ = index && *index < 256;
      if (in_override_) override_index_ = static_cast<std::uint8_t>(*index);
    } else if (name == "startOverride") {
      auto start = attribute_u32(attributes, "val");
      if (in_override_ && start) overrides_[override_index_].start_override = start;
    }
  }

  void on_end(std::string_view name) {
    if (name == "abstractNum") {
      if (abstract_id_) {
        // A style link anywhere in the definition empties all its levels, including those already
        // read. Instances of it then have only the levels they replace themselves.
        abstracts_[*abstract_id_] = resolve_slots(linked_ ? LevelSlots{} : abstract_levels_);
      }
      abstract_id_.reset();
    } else if (name == "lvl") {
      if (level_) {
        auto level = std::make_shared<const LevelDef>(std::move(*level_));
        // The same element occurs in abstract definitions and in overrides. Inside an override the
        // level is filed under the override's index, not under its own.
        if (in_override_) {
          overrides_[override_index_].level = std::move(level);
        } else {
          store_level(abstract_levels_, level_index_, std::move(level));
        }
      }
      level_.reset();
    } else if (name == "num") {
      // An instance lacking either id is dropped, and label_for then treats its number as unknown.
      if (num_id_ && instance_abstract_id_) {
        instances_.push_back({*num_id_, *instance_abstract_id_, std::move(overrides_)});
      }
      num_id_.reset();
      instance_abstract_id_.reset();
      overrides_.clear();
    } else if (name == "lvlOverride") {
      in_override_ = false;
    }
  }

  ResolvedNumbering resolve() const {
    // Stands in for an abstract definition that was not found. The instance stays known, so its
    // paragraphs are counted even though they get no label.
    static const auto kNoLevels = std::make_shared<const ResolvedLevels>();
    ResolvedNumbering numbering;
    for (const NumberingInstance& instance : instances_) {
      auto abstract = abstracts_.find(instance.abstract_id);
      const auto& base = abstract == abstracts_.end() ? kNoLevels : abstract->second;
      if (instance.overrides.empty()) {
        numbering[instance.num_id] = base;
        continue;
      }
      // The levels are copied before they are changed, because other instances may point to the
      // same abstract levels.
      auto levels = std::make_shared<ResolvedLevels>(*base);
      for (const auto& [index, override] : instance.overrides) {
        if (index >= kListLevels) continue;
        auto& slot = (*levels)[index];
        // The replacement level comes before the start override, which would otherwise be lost: a
        // replacement starting at 3 with an override of 5 starts at 5. A start override for an
        // undefined level has no effect.
        if (override.level) slot = ResolvedLevel{override.level, override.level->start};
        if (override.start_override && slot) slot->start = *override.start_override;
      }
      numbering[instance.num_id] = std::move(levels);
    }
    return numbering;
  }

 private:
  std::optional<std::uint32_t> abstract_id_;
  LevelSlots abstract_levels_;
  bool linked_ = false;
  // Set only between the tags of a level with a usable index, so it also tells whether a child
  // element such as a start value belongs to a level.
  std::optional<LevelDef> level_;
  std::uint8_t level_index_ = 0;
  bool in_override_ = false;
  std::uint8_t override_index_ = 0;
  std::optional<std::uint32_t> num_id_;
  std::optional<std::uint32_t> instance_abstract_id_;
  std::map<std::uint8_t, LevelOverride> overrides_;
  std::unordered_map<std::uint32_t, std::shared_ptr<const ResolvedLevels>> abstracts_;
  std::vector<NumberingInstance> instances_;
};

}  // namespace

NumberFormat parse_number_format(std::string_view value) {
  if (value == "decimal") return NumberFormat::kDecimal;
  if (value == "decimalZero") return NumberFormat::kDecimalZero;
  if (value == "lowerLetter") return NumberFormat::kLowerLetter;
  if (value == "upperLetter") return NumberFormat::kUpperLetter;
  if (value == "lowerRoman") return NumberFormat::kLowerRoman;
  if (value == "upperRoman") return NumberFormat::kUpperRoman;
  if (value == "none") return NumberFormat::kNone;
  return NumberFormat::kOther;
}

ResolvedNumbering parse_numbering(std::string_view bytes) {
  NumberingParser parser;
  walk_definition_elements(bytes, parser);
  return parser.resolve();
}

}  // namespace pelr::documents::docx
