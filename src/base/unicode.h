#pragma once

// Unicode text helpers over UTF-8 `std::string` text, backed by ICU's
// character data.
//
// "Character" means a Unicode scalar value (code point) everywhere here: never
// a byte, never a UTF-16 unit. Positions and counts that reach users (limits on
// titles, character ranges handed to the document viewers) are counted in
// these units.
//
// Text that did not come through a UTF-8 check is still handled: a byte
// sequence that is not UTF-8 reads as one U+FFFD per maximal ill-formed
// subpart (the Unicode "substitution of maximal subparts" practice), so the
// helpers never fail and never read past the end. Such a U+FFFD is neither
// White_Space, Alphabetic nor numeric, so trimming and splitting keep those
// bytes in place.
//
// Every function is pure and may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelr::base {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One character read from UTF-8 text: its value, the number of bytes it took,
// and whether those bytes were well-formed (when not, `value` is U+FFFD and
// `size` covers the maximal ill-formed subpart, at least one byte).
struct DecodedChar {
  char32_t value;
  std::size_t size;
  bool valid;
};

// Reads the character that starts at byte `pos` of `text`; `pos` must be less
// than `text.size()`. Step through a text with `pos += decoded.size`.
DecodedChar decode_utf8_at(std::string_view text, std::size_t pos);

// True when the whole text is well-formed UTF-8 (no surrogates, no overlong
// forms, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The length of the longest well-formed prefix: `text.size()` for valid text,
// otherwise the byte offset of the first ill-formed sequence.
std::size_t utf8_valid_up_to(std::string_view text);

// The characters of the text (ill-formed bytes as U+FFFD, see above).
std::u32string decode_utf8(std::string_view text);

// Appends the UTF-8 form of `c`; a surrogate or a value above U+10FFFF is
// written as U+FFFD so the result is always valid UTF-8.
void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view chars);

// The text with every ill-formed sequence replaced by U+FFFD; valid text comes
// back unchanged.
std::string to_valid_utf8_lossy(std::string_view text);

// Number of characters in the text.
std::size_t count_chars(std::string_view text);

// Unicode properties of one character.
bool is_white_space(char32_t c);  // White_Space (TAB..CR, space, U+0085, NBSP, U+3000, ...)
bool is_alphabetic(char32_t c);   // Alphabetic
bool is_numeric(char32_t c);      // general category Nd, Nl or No
inline bool is_alphanumeric(char32_t c) {
  return is_alphabetic(c) || is_numeric(c);
}

// True when some character of the text is Alphabetic.
bool contains_alphabetic(std::string_view text);

// White_Space trimming; the results view `text`.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

// The non-empty pieces of the text between runs of White_Space, in order; the
// pieces view `text`. A text of only White_Space gives no pieces.
std::vector<std::string_view> split_white_space(std::string_view text);

// Appends the full compatibility decomposition (NFKD) of the one character `c`:
// the compatibility mapping applied recursively, Hangul syllables decomposed
// algorithmically, `c` itself when it has none. Each character is decomposed
// on its own: no canonical reordering across characters and no recomposition,
// so callers can map every output character back to its source character.
void append_compatibility_decomposition(char32_t c, std::u32string& out);

// Appends the full lower-case mapping of the one character `c` (one to three
// characters), with the language-independent, context-free mappings only:
// U+0130 (İ) gives "i" followed by U+0307, and capital sigma always gives σ
// (no final-sigma rule, no Turkish or Lithuanian tailoring).
void append_full_lower_case(char32_t c, std::u32string& out);

// The simple (one-to-one, context-free, untailored) upper-case mapping of `c`:
// "ß" and "ﬁ" stay as they are, "é" gives "É", a character without one is
// returned unchanged.
char32_t simple_upper_case(char32_t c);

}  // namespace pelr::base
