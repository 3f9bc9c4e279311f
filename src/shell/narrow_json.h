#pragma once

// The page's script engine makes a string from UTF-8 text one byte per
// character, in one quick copy, only while the text is all ASCII; a single
// other character (a dash, a curly quote, an accented letter) sends the whole
// text through a decode into two bytes per character. A data room's listing of
// megabytes with one such character in one extraction then takes over ten
// times as long to become a script string, doubles in every copy on its way to
// the page and parses more slowly there.
//
//   leads_wide(byte)        whether `byte` leads the UTF-8 form of a character
//                           above U+007F.
//   narrowing_pays(w, n)    whether a text of `n` bytes with `w` such
//                           characters is worth narrowing: some, and rare (at
//                           most one in kNarrowLimit bytes). In a text in French
//                           or Hindi, say, six-byte escapes would make
//                           the text the larger and slower of the two.
//   append_narrowed(out, json)
//                           appends the JSON text with each character above
//                           U+007F written as its \u escape (a surrogate pair
//                           above U+FFFF): the same JSON value, in ASCII.
//
// `json` must be valid UTF-8 JSON text; outside strings JSON has only ASCII,
// so escaping every wide character is always inside a string.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelr::shell {

inline constexpr std::size_t kNarrowLimit = 64;

constexpr bool leads_wide(char byte) {
  return static_cast<unsigned char>(byte) >= 0xC0;
}

constexpr bool narrowing_pays(std::size_t wide, std::size_t bytes) {
  return wide != 0 && wide * kNarrowLimit <= bytes;
}

void append_narrowed(std::string& out, std::string_view json);

}  // namespace pelr::shell
