/*
 * Both quoting functions feed one escaper, which tries the named escapes first, then the
 * delimiter, then a printability test, and falls back to the hex form. The text form decodes one
 * sequence at a time and passes on the valid ones; ill-formed bytes bypass the escaper and are
 * written as hex pairs.
 */
#include "base/debug_quote.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <iterator>

#include "base/unicode.h"

namespace pelr::base {
namespace {

bool prints_on_its_own(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return true;
  // Rejects the controls below 0x20, DEL and 0x80 to 0x9F, so the ICU lookup sees 0xA0 and above.
  if (c < 0xA0) return false;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
  }
}

void append_escaped(std::string& out, char32_t c, char32_t delimiter) {
  switch (c) {
    case U'\t':
      out += "\\t";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\0':
      out += "\\0";
      return;
    case U'\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (c == delimiter) {
    out += '\\';
    out += static_cast<char>(c);
  } else if (prints_on_its_own(c)) {
    append_utf8(out, c);
  } else {
    fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(c));
  }
}

}  // namespace

std::string debug_quote_char(char32_t c) {
  std::string out = "'";
  append_escaped(out, c, U'\'');
  out += '\'';
  return out;
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar d = decode_utf8_at(text, pos);
    if (d.valid) {
      append_escaped(out, d.value, U'"');
    } else {
      for (std::size_t i = 0; i < d.size; ++i) {
        fmt::format_to(std::back_inserter(out), "\\x{:02x}",
                       static_cast<unsigned char>(text[pos + i]));
      }
    }
    // Progress depends on d.size being at least 1, even for an ill-formed sequence.
    pos += d.size;
  }
  out += '"';
  return out;
}

}  // namespace pelr::base
