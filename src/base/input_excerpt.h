#pragma once

// How an error text quotes the input it refuses. A name, a path or an enum
// value that comes from outside may be of any length; the text that refuses
// it is shown, logged and sent to the page, so it carries only the beginning.
//
//   input_excerpt("dms")                  -> dms
//   input_excerpt(<10 MiB of "x">)        -> <200 "x">…
//
// Characters are counted as UTF-8 code points; a cut never splits one (a byte
// that is not valid UTF-8 counts as one character). Pure; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelr::base {

// The most characters of a refused input an error text quotes.
inline constexpr std::size_t kMaxQuotedInputChars = 200;

// The first kMaxQuotedInputChars characters of `input` (all of it when it is
// no longer), for texts that quote it in a form of their own (debug_quote).
std::string_view input_head(std::string_view input);

// input_head(input), followed by "…" when that is not the whole of it.
std::string input_excerpt(std::string_view input);

}  // namespace pelr::base
