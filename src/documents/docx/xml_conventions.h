#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelr::documents::docx {

// How every DOCX part names things: elements and attributes are recognised by
// their local name, whatever their prefix (w:p, p and x:p are all paragraphs).

// The value of the first attribute named `local` that unescapes, parsed as a
// decimal unsigned 32-bit number: an optional leading '+', then digits only.
// Absent when missing, unparsable or too large.
std::optional<std::uint32_t> attribute_u32(std::string_view attributes, std::string_view local);

// A list instance and a level, as a paragraph or a style names them.
struct NumberingPair {
  std::uint32_t num_id = 0;
  std::uint8_t level = 0;

  bool operator==(const NumberingPair&) const = default;
};

// The content of a `numPr` element while it is being read.
struct NumberingRef {
  std::optional<std::uint32_t> num_id;
  std::optional<std::uint8_t> level;

  // A pair only when `num_id` is present; the level then defaults to 0.
  std::optional<NumberingPair> pair() const;
};

// Reads a child of `numPr` into `ref`: `numId` sets the list instance, `ilvl`
// the level (absent unless below 256); other elements change nothing.
void read_numbering_ref_child(NumberingRef& ref, std::string_view element_local_name,
                              std::string_view attributes);

}  // namespace pelr::documents::docx
