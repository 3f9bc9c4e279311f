#include "domain/text_limits.h"

#include "base/unicode.h"

namespace pelr::domain {

bool is_blank(std::string_view text) {
  return base::trim_white_space(text).empty();
}

bool is_longer_than(std::string_view text, std::size_t limit) {
  // Counting stops one past the limit, so a huge text costs no more than a
  // text just over it.
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += base::decode_utf8_at(text, pos).size) {
    if (++count > limit) return true;
  }
  return false;
}

}  // namespace pelr::domain
