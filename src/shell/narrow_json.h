#pragma once

// The page's script engine keeps a string in one byte per character only while
// every character is at most U+00FF; a single one above makes the whole string
// two bytes per character. A data room's listing of megabytes with one dash or
// curly quote in one extraction then doubles in every copy on its way to the
// page and parses more slowly there.
//
//   narrow_json   the JSON text with each character above U+00FF written as
//                 its \u escape (a surrogate pair above U+FFFF): the same
//                 JSON value, in characters the engine keeps one byte wide.
//                 None when the text has no such character, or when they are
//                 not rare (more than one in kNarrowLimit bytes: a document in
//                 Hindi or Chinese, say), as six-byte escapes would make it
//                 the larger and slower of the two: use the text as it is.
//
// `json` must be valid UTF-8 JSON text; outside strings JSON has only ASCII,
// so escaping every wide character is always inside a string.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelr::shell {

inline constexpr std::size_t kNarrowLimit = 64;

std::optional<std::string> narrow_json(std::string_view json);

}  // namespace pelr::shell
