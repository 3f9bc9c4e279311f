/*
 * Checks the quoting of characters and text for messages, table by table. Printable characters
 * stay as they are, while control characters, unusual spaces and invisible characters become
 * escapes; only the quote mark that encloses the result is escaped, so ' and \" change roles
 * between the two functions.
 */
#include "base/debug_quote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelr::base {
namespace {

TEST(DebugQuote, OneCharacter) {
  struct Case {
    char32_t c;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {U'1', "'1'"},
      {U'-', "'-'"},
      {U' ', "' '"},
      {U'\u00E9', "'\u00E9'"},
      {U'\u4E2D', "'\u4E2D'"},
      {U'\U0001F600', "'\U0001F600'"},
      {U'"', "'\"'"},
      {U'\'', "'\\''"},
      {U'\\', "'\\\\'"},
      {U'\n', "'\\n'"},
      {U'\t', "'\\t'"},
      {U'\r', "'\\r'"},
      {U'\0', "'\\0'"},
      {U'\x1B', "'\\u{1b}'"},
      {U'\x7F', "'\\u{7f}'"},
      {U'\u0085', "'\\u{85}'"},
      {U'\u00A0', "'\\u{a0}'"},  // a space other than U+0020
      {U'\u3000', "'\\u{3000}'"},
      {U'\u200B', "'\\u{200b}'"},  // format character
      {U'\uFEFF', "'\\u{feff}'"},
      {U'\u2028', "'\\u{2028}'"},  // line separator
      {U'\u0301', "'\\u{301}'"},   // combining mark, nothing to sit on
      {U'\uE000', "'\\u{e000}'"},  // private use
      {U'\U000E0001', "'\\u{e0001}'"},
      {U'\U0010FFFF', "'\\u{10ffff}'"},  // unassigned
  };
  for (const Case& c : cases) {
    // Shows the code point as a number on failure, since many of these characters cannot be seen
    // in print.
    SCOPED_TRACE(static_cast<std::uint32_t>(c.c));
    EXPECT_EQ(debug_quote_char(c.c), c.quoted);
  }
}

TEST(DebugQuote, Text) {
  struct Case {
    std::string_view text;
    std::string quoted;
  };
  // A combining mark is escaped even after a letter, while the single character U+00E9 is kept.
  // The zero byte needs an explicit length, or the text would end there. The literal after \xFF is
  // split because b is a hex digit and would be read as part of the escape.
  const std::vector<Case> cases = {
      {"", "\"\""},
      {"not-a-uuid", "\"not-a-uuid\""},
      {"2025-03-01T09:15:00", "\"2025-03-01T09:15:00\""},
      {"it's", "\"it's\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir", "\"C:\\\\dir\""},
      {"a\tb\r\nc", "\"a\\tb\\r\\nc\""},
      {std::string_view("nul\0end", 7), "\"nul\\0end\""},
      {"\x01\x1F", "\"\\u{1}\\u{1f}\""},
      {"caf\u00E9 \u5951\u7D04", "\"caf\u00E9 \u5951\u7D04\""},
      {"cafe\u0301", "\"cafe\\u{301}\""},
      {"x\u00A0y\u200B", "\"x\\u{a0}y\\u{200b}\""},
      // Bytes that are not UTF-8 show as hex, one escape per byte.
      {"a\xFF"
       "b",
       "\"a\\xffb\""},
      {"\xE2\x82"
       "z",
       "\"\\xe2\\x82z\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(debug_quote(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace pelr::base
