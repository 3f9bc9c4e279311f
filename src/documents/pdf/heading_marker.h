#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelr::documents::pdf {

// The clause number at the start of a line or paragraph of PDF text, by three
// forms tried in order:
//   numbered   "1.2 Definitions" -> 1.2, "1. Definitions" -> 1, "1.2(a) the" -> 1.2(a),
//              "3.5% of" -> 3.5; groups of at most 3 digits; a single group needs a
//              dot or a bracket group after it ("1 Definitions" has none)
//   bracketed  "(iv) the Seller" -> (iv), "(a)(ii)" -> (a)(ii); 1 to 6 ASCII letters
//              or digits between the brackets
//   keyword    "Schedule 1 — Definitions" -> Schedule 1, "PART IV: Remedies" -> PART IV;
//              Schedule, Annexure or Part, one space, then a roman numeral, up to 3
//              digits or a single letter, followed by nothing or by a dash, colon,
//              full stop, comma or semicolon
// A marker is never followed directly by an ASCII letter or digit, and loses
// its trailing full stops. Leading Unicode White_Space is ignored. Pure.
std::optional<std::string> parse_heading_marker(std::string_view text);

}  // namespace pelr::documents::pdf
