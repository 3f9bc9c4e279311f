#include "base/input_excerpt.h"

namespace pelr::base {

std::string_view input_head(std::string_view input) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < input.size(); ++at) {
    // Every byte but a continuation byte (10xxxxxx) begins a character.
    if ((static_cast<unsigned char>(input[at]) & 0xC0) == 0x80) continue;
    if (characters == kMaxQuotedInputChars) return input.substr(0, at);
    ++characters;
  }
  return input;
}

std::string input_excerpt(std::string_view input) {
  std::string_view head = input_head(input);
  return head.size() == input.size() ? std::string(input) : std::string(head) + "…";
}

}  // namespace pelr::base
