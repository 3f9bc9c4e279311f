#include "base/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelr::base {
namespace {

std::u32string decomposed(char32_t c) {
  std::u32string out;
  append_compatibility_decomposition(c, out);
  return out;
}

std::u32string lowered(char32_t c) {
  std::u32string out;
  append_full_lower_case(c, out);
  return out;
}

TEST(Unicode, WhiteSpaceIsTheUnicodeProperty) {
  for (char32_t c :
       {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
        U'\u2005', U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  // Zero-width space, BOM, the Mongolian vowel separator and the other C0
  // controls are not White_Space.
  for (char32_t c : {U'\u200B', U'\uFEFF', U'\u180E', U'\u001C', U'\0', U'a', U'_', U'\uFFFD'}) {
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<std::uint32_t>(c);
  }
}

TEST(Unicode, TrimsWhiteSpaceOfEveryKind) {
  struct Case {
    std::string_view text;
    std::string_view both;
    std::string_view start;
    std::string_view end;
  };
  const std::vector<Case> cases = {
      {"  plain  ", "plain", "plain  ", "  plain"},
      {"\u00A0\u3000text\u2003\r\n", "text", "text\u2003\r\n", "\u00A0\u3000text"},
      {"\u3000\u5951\u7D04\u3000", "\u5951\u7D04", "\u5951\u7D04\u3000", "\u3000\u5951\u7D04"},
      {"a \u00A0 b", "a \u00A0 b", "a \u00A0 b", "a \u00A0 b"},
      {"\u200Bzero width\u200B", "\u200Bzero width\u200B", "\u200Bzero width\u200B",
       "\u200Bzero width\u200B"},
      {" \t\u2028 ", "", "", ""},
      {"", "", "", ""},
      // Ill-formed bytes are kept as they stand.
      {" \xFF x \xE2\x82 ", "\xFF x \xE2\x82", "\xFF x \xE2\x82 ", " \xFF x \xE2\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trim_white_space(c.text), c.both);
    EXPECT_EQ(trim_white_space_start(c.text), c.start);
    EXPECT_EQ(trim_white_space_end(c.text), c.end);
  }
}

TEST(Unicode, SplitsAtRunsOfWhiteSpace) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(split_white_space(" Page\u00A03 \u3000of\t\t10\n"), (Pieces{"Page", "3", "of", "10"}));
  EXPECT_EQ(split_white_space("one"), (Pieces{"one"}));
  EXPECT_EQ(split_white_space("\u2003\u2003"), Pieces{});
  EXPECT_EQ(split_white_space(""), Pieces{});
  EXPECT_EQ(split_white_space("a\u200Bb c"), (Pieces{"a\u200Bb", "c"}));
}

TEST(Unicode, CountsCharactersNotBytes) {
  EXPECT_EQ(count_chars(""), 0u);
  EXPECT_EQ(count_chars("abc"), 3u);
  EXPECT_EQ(count_chars("\U0001F600 ab"), 4u);  // an emoji outside the BMP is one
  EXPECT_EQ(count_chars("\u00E9"), 1u);         // é precomposed
  EXPECT_EQ(count_chars("e\u0301"), 2u);        // e + combining acute
  EXPECT_EQ(count_chars("\xFF\xFE"), 2u);       // each bad byte reads as one U+FFFD
  EXPECT_EQ(count_chars("a\xE2\x82"
                        "b"),
            3u);  // a truncated sequence is one U+FFFD
}

TEST(Unicode, AlphabeticAndNumericProperties) {
  for (char32_t c :
       {U'a', U'Z', U'\u00E9', U'\u0416', U'\u4E2D', U'\u05D0', U'\u0345', U'\u2160', U'\u00AA'}) {
    EXPECT_TRUE(is_alphabetic(c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  for (char32_t c : {U'1', U'-', U' ', U'\u0301', U'\u00B2', U'\U0001F600'}) {
    EXPECT_FALSE(is_alphabetic(c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  // Nd, Nl and No: ASCII, Arabic-Indic, Devanagari and fullwidth digits,
  // Roman numerals, superscripts, fractions and circled numbers.
  for (char32_t c : {U'0', U'9', U'\u0663', U'\u0967', U'\uFF12', U'\u216B', U'\u3007', U'\u00B2',
                     U'\u00BD', U'\u2460'}) {
    EXPECT_TRUE(is_numeric(c)) << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_TRUE(is_alphanumeric(c));
  }
  for (char32_t c : {U'a', U'.', U'#', U'\u00B7', U'\u4E00'}) {
    EXPECT_FALSE(is_numeric(c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  EXPECT_FALSE(is_alphanumeric(U'\u2014'));
  EXPECT_TRUE(contains_alphabetic("12 / \u00E9"));
  EXPECT_FALSE(contains_alphabetic("3 \u2014 4.5 \u00B2"));
}

TEST(Unicode, CompatibilityDecompositionOfOneCharacter) {
  struct Case {
    char32_t c;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {U'a', U"a"},
      {U'\uFB01', U"fi"},                  // ligature
      {U'\uFF12', U"2"},                   // fullwidth digit
      {U'\uFF21', U"A"},                   // fullwidth letter
      {U'\u00B2', U"2"},                   // superscript
      {U'\u2460', U"1"},                   // circled
      {U'\u00BD', U"1\u20442"},            // vulgar fraction
      {U'\u00E9', U"e\u0301"},             // canonical part
      {U'\u1E9B', U"s\u0307"},             // long s with dot: compatibility, then canonical
      {U'\u2126', U"\u03A9"},              // Ohm sign
      {U'\uD55C', U"\u1112\u1161\u11AB"},  // Hangul with a trailing consonant
      {U'\uAC00', U"\u1100\u1161"},        // Hangul without one
      {U'\u00A0', U" "},                   // no-break space
      {U'\u3000', U" "},                   // ideographic space
      {U'\u4E2D', U"\u4E2D"},              // no decomposition
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.c));
    EXPECT_EQ(decomposed(c.c), c.expected);
  }
  EXPECT_EQ(decomposed(U'\uFDFA').size(), 18u);  // the longest decomposition there is

  std::u32string out = U"x";
  append_compatibility_decomposition(U'\uFB03', out);
  EXPECT_EQ(out, U"xffi");  // appends, keeps what was there
}

TEST(Unicode, FullLowerCaseWithoutContext) {
  struct Case {
    char32_t c;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {U'A', U"a"},
      {U'a', U"a"},
      {U'1', U"1"},
      {U'\u00C9', U"\u00E9"},
      {U'\u0416', U"\u0436"},
      {U'\u0130', U"i\u0307"},  // Turkish dotted capital I: full mapping, two characters
      {U'I', U"i"},             // no Turkish tailoring
      {U'\u03A3', U"\u03C3"},   // capital sigma: never the final form
      {U'\u1E9E', U"\u00DF"},   // capital sharp s
      {U'\u00DF', U"\u00DF"},
      {U'\u01C4', U"\u01C6"},
      {U'\u2160', U"\u2170"},          // Roman numeral one
      {U'\U00010400', U"\U00010428"},  // Deseret, outside the BMP
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.c));
    EXPECT_EQ(lowered(c.c), c.expected);
  }
}

TEST(Unicode, Utf8Validation) {
  struct Case {
    std::string_view text;
    std::size_t valid_up_to;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"plain", 5},
      {"\u00E9\u20AC\U0001F600", 9},
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF, the last code point
      {"ab\x80", 2},            // lone continuation byte
      {"\xC0\x80", 0},          // overlong NUL
      {"\xC1\xBF", 0},          // overlong
      {"x\xE0\x80\x80", 1},     // overlong three-byte form
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},  // lead byte never used
      {"abc\xE2\x82", 3},       // truncated at the end
      {"\xE2\x82"
       "a",
       0},  // truncated in the middle
      {"\xFF", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(utf8_valid_up_to(c.text), c.valid_up_to);
    EXPECT_EQ(is_valid_utf8(c.text), c.valid_up_to == c.text.size());
  }
}

TEST(Unicode, DecodingReplacesEachMaximalIllFormedSubpart) {
  EXPECT_EQ(decode_utf8("a\u00E9\U0001F600"), U"a\u00E9\U0001F600");
  // A truncated three-byte sequence is one replacement; an impossible second
  // byte ends the subpart at the lead byte.
  EXPECT_EQ(decode_utf8("a\xE2\x82"
                        "b"),
            U"a\uFFFDb");
  EXPECT_EQ(decode_utf8("\xF0\x80\x80"), U"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(decode_utf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(to_valid_utf8_lossy("ok \xE2\x82 \xFF end"), "ok \uFFFD \uFFFD end");
  EXPECT_EQ(to_valid_utf8_lossy("already \u00E9"), "already \u00E9");

  const DecodedChar d = decode_utf8_at("x\xF0\x9F\x98\x80", 1);
  EXPECT_EQ(d.value, U'\U0001F600');
  EXPECT_EQ(d.size, 4u);
  EXPECT_TRUE(d.valid);
  const DecodedChar bad = decode_utf8_at("\xF0\x9F\x98", 0);
  EXPECT_EQ(bad.value, kReplacementCharacter);
  EXPECT_EQ(bad.size, 3u);
  EXPECT_FALSE(bad.valid);
}

TEST(Unicode, EncodingAlwaysGivesValidUtf8) {
  const std::u32string chars = U"a\u00E9\u20AC\U0001F600\U0010FFFF";
  EXPECT_EQ(encode_utf8(chars), "a\u00E9\u20AC\U0001F600\U0010FFFF");
  EXPECT_EQ(decode_utf8(encode_utf8(chars)), chars);

  std::string out;
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  EXPECT_EQ(out, "\uFFFD\uFFFD");
}

}  // namespace
}  // namespace pelr::base
