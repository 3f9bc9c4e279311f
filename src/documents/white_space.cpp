/*
 * Rebuilds a text from its pieces between white space; blank or empty text gives an empty string.
 */
#include "documents/white_space.h"

#include "base/unicode.h"

namespace pelr::documents {

std::string collapse_white_space(std::string_view text) {
  std::string out;
  for (std::string_view piece : base::split_white_space(text)) {
    if (!out.empty()) out += ' ';
    out += piece;
  }
  return out;
}

}  // namespace pelr::documents
