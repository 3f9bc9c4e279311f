#pragma once

// The quoted, escaped forms in which error messages show a character or a
// stored text, so that a stray control character, a trailing space or an
// invisible character is visible in the message instead of hiding in it.
//
//   debug_quote_char(U'1')  -> '1'          debug_quote("not-a-uuid") -> "not-a-uuid"
//   debug_quote_char(U'\n') -> '\n'         debug_quote("a\tb")       -> "a\tb"
//   debug_quote_char(U'\'') -> '\''         debug_quote("say \"hi\"") -> "say \"hi\""
//   debug_quote_char(U'é')  -> 'é'          debug_quote("x\u00A0")    -> "x\u{a0}"
//
// Escapes: backslash, the quote that delimits the form (a single quote in the
// character form, a double quote in the text form; the other quote stands as
// it is), \t, \r, \n, \0, and \u{hex} (lower-case hex, no leading zeros) for
// every other character that does not print on its own: control, format,
// private-use, surrogate and unassigned characters, line and paragraph
// separators, every space other than U+0020, and combining (grapheme-extending)
// marks. Every other character, non-ASCII letters included, stands as itself.
//
// A text that is not valid UTF-8 shows each byte of an ill-formed sequence as
// \x followed by two lower-case hex digits, so the message is valid UTF-8 and
// still shows what was stored.
//
// Pure; callable from any thread.

#include <string>
#include <string_view>

namespace pelr::base {

// The character between single quotes, escaped as above.
std::string debug_quote_char(char32_t c);

// The text between double quotes, escaped as above.
std::string debug_quote(std::string_view text);

}  // namespace pelr::base
