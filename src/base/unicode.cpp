/*
 * Reads and writes UTF-8 by hand and asks ICU for character properties, decompositions and case
 * mappings. Code that walks a text steps through decode_utf8_at and adds the returned size to its
 * position, so validating, counting, trimming and splitting agree on where characters begin. The
 * functions on single characters answer ASCII themselves and use ICU's answer only from U+0080 up.
 * ICU works in UTF-16, so the decomposition and lower-case functions turn its output back into
 * code points through append_utf16.
 */
#include "base/unicode.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace pelr::base {
namespace {

// Continuation bytes have 10 as their top two bits, which is the range 0x80 to 0xBF.
bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Appends the code points of a UTF-16 buffer that ICU produced (always
// well-formed).
void append_utf16(const UChar* units, int32_t length, std::u32string& out) {
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // U16_NEXT moves i itself, by two units for a surrogate pair, so the loop header has no
    // increment.
    U16_NEXT(units, i, length, c);
    out.push_back(static_cast<char32_t>(c));
  }
}

// Null when ICU cannot supply the instance. The static is set once, so a failure is not retried,
// and callers must handle null each time.
const UNormalizer2* nfkd() {
  // ICU keeps the instance for the life of the process; fetching it once is
  // thread-safe through the static's initialisation.
  static const UNormalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFKDInstance(&status);
    return U_SUCCESS(status) ? n : nullptr;
  }();
  return instance;
}

}  // namespace

DecodedChar decode_utf8_at(std::string_view text, std::size_t pos) {
  // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and pass
  // the ASCII test below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1, true};

  // The lead byte fixes the length and the allowed range of the second byte,
  // which is what excludes overlong forms, surrogates and values above U+10FFFF.
  std::size_t length = 0;
  unsigned char second_min = 0x80;
  unsigned char second_max = 0xBF;
  char32_t value = 0;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // After E0, a second byte below A0 would spell a value under U+0800, which fits in two bytes.
    // After ED, one above 9F would spell a surrogate.
    if (lead == 0xE0) second_min = 0xA0;
    if (lead == 0xED) second_max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    // F0 with a second byte below 90 would stay under U+10000, and F4 with one above 8F would pass
    // U+10FFFF.
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;
  } else {
    // A stray continuation byte or an impossible lead takes one byte, so a caller's loop still
    // moves on.
    return {kReplacementCharacter, 1, false};
  }

  for (std::size_t i = 1; i < length; ++i) {
    // Here i is the number of bytes accepted so far. The byte that failed is not consumed and is
    // read again as a lead: E2 82 41 gives U+FFFD with size 2, then "A".
    if (pos + i >= text.size()) return {kReplacementCharacter, i, false};
    const unsigned char b = byte(pos + i);
    const bool ok = i == 1 ? (b >= second_min && b <= second_max) : is_continuation(b);
    if (!ok) return {kReplacementCharacter, i, false};
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  return {value, length, true};
}

std::size_t utf8_valid_up_to(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const DecodedChar d = decode_utf8_at(text, pos);
    if (!d.valid) return pos;
    pos += d.size;
  }
  return pos;
}

bool is_valid_utf8(std::string_view text) {
  return utf8_valid_up_to(text) == text.size();
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  // A character takes at least one byte, so the byte count is an upper bound and the string never
  // regrows.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar d = decode_utf8_at(text, pos);
    out.push_back(d.value);
    pos += d.size;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC is split into 4, 6 and 6 bits, 0x2, 0x02 and 0x2C, and written as E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) append_utf8(out, c);
  return out;
}

// Copies the well-formed prefix in one piece and decodes only from the first bad byte on, so valid
// text never enters the loop.
std::string to_valid_utf8_lossy(std::string_view text) {
  const std::size_t valid = utf8_valid_up_to(text);
  std::string out(text.substr(0, valid));
  for (std::size_t pos = valid; pos < text.size();) {
    const DecodedChar d = decode_utf8_at(text, pos);
    if (d.valid) {
      out.append(text.substr(pos, d.size));
    } else {
      append_utf8(out, kReplacementCharacter);
    }
    pos += d.size;
  }
  return out;
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) pos += decode_utf8_at(text, pos).size;
  return count;
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  // ICU gives the general category here, not a numeric value: "½" counts, but the ideograph "一" is
  // a letter and does not.
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

bool contains_alphabetic(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar d = decode_utf8_at(text, pos);
    if (is_alphabetic(d.value)) return true;
    pos += d.size;
  }
  return false;
}

std::string_view trim_white_space_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const DecodedChar d = decode_utf8_at(text, pos);
    if (!is_white_space(d.value)) break;
    pos += d.size;
  }
  // For a text of only white space pos equals the size, and substr gives an empty view.
  return text.substr(pos);
}

std::string_view trim_white_space_end(std::string_view text) {
  // Decoding backwards would have to re-synchronise on ill-formed bytes; one
  // forward pass that remembers where the last non-space character ended is
  // simpler and reads each byte once.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar d = decode_utf8_at(text, pos);
    pos += d.size;
    // pos has already moved past the character, so end lands just behind it. For "a b " it becomes
    // 1, then 3, and stays there.
    if (!is_white_space(d.value)) end = pos;
  }
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) {
  return trim_white_space_end(trim_white_space_start(text));
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t piece_start = 0;
  bool in_piece = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar d = decode_utf8_at(text, pos);
    const bool space = is_white_space(d.value);
    // These tests need in_piece as the previous character left it, so it is updated after them. In
    // " ab  c" the space at 3 closes the piece that began at 1.
    if (space && in_piece) pieces.push_back(text.substr(piece_start, pos - piece_start));
    if (!space && !in_piece) piece_start = pos;
    in_piece = !space;
    pos += d.size;
  }
  // A piece that reaches the end of the text has no space after it to close it.
  if (in_piece) pieces.push_back(text.substr(piece_start));
  return pieces;
}

void append_compatibility_decomposition(char32_t c, std::u32string& out) {
  const UNormalizer2* normalizer = nfkd();
  if (c < 0x80 || normalizer == nullptr) {
    out.push_back(c);
    return;
  }
  // The longest compatibility decomposition (U+FDFA) has 18 UTF-16 units.
  UChar buffer[64];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      unorm2_getDecomposition(normalizer, static_cast<UChar32>(c), buffer, 64, &status);
  // ICU returns a negative length for a character without a decomposition, which is then kept as
  // it is.
  if (U_FAILURE(status) || length < 0) {
    out.push_back(c);
    return;
  }
  append_utf16(buffer, length, out);
}

void append_full_lower_case(char32_t c, std::u32string& out) {
  if (c < 0x80) {
    out.push_back(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return;
  }
  UChar source[2];
  int32_t source_length = 0;
  UBool error = false;
  // Writes one unit, or two for a surrogate pair. A value above U+10FFFF sets error, and the
  // character is passed through unchanged.
  U16_APPEND(source, source_length, 2, static_cast<UChar32>(c), error);
  if (error) {
    out.push_back(c);
    return;
  }
  // The root locale ("") applies no language tailoring. Alone, a capital sigma
  // has no preceding cased letter, so the final-sigma condition never holds.
  UChar buffer[16];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToLower(buffer, 16, source, source_length, "", &status);
  if (U_FAILURE(status)) {
    out.push_back(c);
    return;
  }
  append_utf16(buffer, length, out);
}

char32_t simple_upper_case(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

}  // namespace pelr::base
