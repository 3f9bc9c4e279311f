/*
 * Turns attribute text into numbers and gathers the children of a `numPr` element into one list
 * reference. Each child goes through read_numbering_ref_child, and pair() is asked afterwards, so
 * `numId` and `ilvl` may come in either order.
 */
#include "documents/docx/xml_conventions.h"

#include <charconv>

#include "documents/xml/references.h"

namespace pelr::documents::docx {

std::optional<std::uint32_t> attribute_u32(std::string_view attributes, std::string_view local) {
  auto value = xml::attribute_value(attributes, local);
  if (!value) return std::nullopt;
  std::string_view digits = *value;
  // from_chars accepts no plus sign, so one is dropped first: "+7" gives 7, while "++7" is still
  // refused.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
  std::uint32_t number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The parse must also end at the last character; from_chars alone would read "12pt" as 12.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

std::optional<NumberingPair> NumberingRef::pair() const {
  if (!num_id) return std::nullopt;
  return NumberingPair{*num_id, level.value_or(0)};
}

void read_numbering_ref_child(NumberingRef& ref, std::string_view element_local_name,
                              std::string_view attributes) {
  if (element_local_name == "numId") {
    ref.num_id = attribute_u32(attributes, "val");
  } else if (element_local_name == "ilvl") {
    auto level = attribute_u32(attributes, "val");
    // The range is checked before the cast, which would otherwise turn 256 into level 0.
    ref.level = level && *level < 256
                    ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*level))
                    : std::nullopt;
  }
}

}  // namespace pelr::documents::docx
