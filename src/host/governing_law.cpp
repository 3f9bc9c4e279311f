/*
 * Builds the sentences that tell a model which law governs a matter. Enum values become names
 * through a table lookup, and the text is assembled from the governing name, any other names and a
 * fixed closing. The overload taking a pool only loads the matter and passes it on.
 */
#include "host/governing_law.h"

#include <array>
#include <span>
#include <vector>

#include "providers/system_prompt.h"
#include "readmodel/matter_queries.h"

namespace pelr::host {

namespace {

// In the order of the Jurisdiction value set.
constexpr std::array<std::string_view, 22> kLawNames = {
    "India",
    "England and Wales",
    "Scotland",
    "Northern Ireland",
    "Ireland",
    "the State of Delaware",
    "the State of New York",
    "Singapore",
    "Hong Kong SAR",
    "the Dubai International Financial Centre",
    "the Abu Dhabi Global Market",
    "Mauritius",
    "the Cayman Islands",
    "the British Virgin Islands",
    "Bermuda",
    "Jersey",
    "Guernsey",
    "Australia",
    "New Zealand",
    "Ontario",
    "Malaysia",
    "South Africa",
};

constexpr std::string_view kClosing =
    " Draft and answer under the governing law named above. Where another jurisdiction's law is "
    "relevant, say which one you are relying on rather than blending them.";

}  // namespace

std::string_view jurisdiction_law_name(domain::matters::Jurisdiction jurisdiction) {
  // The enum's numeric value is the index, so a new jurisdiction needs its name at the same
  // position in the table; a value past the end throws std::out_of_range.
  return kLawNames.at(static_cast<std::size_t>(jurisdiction));
}

std::string governing_law_preamble(const readmodel::Matter& matter) {
  const std::string_view governing = jurisdiction_law_name(matter.governing_law);
  std::vector<std::string_view> names;
  for (auto j : matter.jurisdictions) names.push_back(jurisdiction_law_name(j));

  std::string text = "This matter is governed by the law of ";
  text += governing;
  text += '.';
  std::span<const std::string_view> cursor(names);
  std::string others;
  // With England and Wales governing and India, England and Wales, Singapore stored, others
  // becomes "India, Singapore". The cursor views names, which must outlive the loop.
  while (auto name = providers::next_other_jurisdiction(cursor, governing)) {
    if (!others.empty()) others += ", ";
    others += *name;
  }
  if (!others.empty()) {
    text += " Other jurisdictions are in scope for this deal: ";
    text += others;
    text += '.';
  }
  text += kClosing;
  return text;
}

std::optional<std::string> governing_law_preamble(const base::sqlite::Pool& read_pool,
                                                  const Uuid& matter_id) {
  auto matter = readmodel::find_matter(read_pool, matter_id);
  // The outer test catches a failed lookup, the inner one a matter that was not found.
  if (!matter || !*matter) return std::nullopt;
  return governing_law_preamble(**matter);
}

}  // namespace pelr::host
