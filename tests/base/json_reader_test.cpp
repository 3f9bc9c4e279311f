// The text reader: syntax messages with their places, nesting, number kinds,
// strings and what the parsed tree keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/writer.h"

namespace pelr::json {
namespace {

// Folds both outcomes into one string, so a text that parses by mistake shows up as a plain
// mismatch against `(parsed)` and `error()` is called after a failure alone.
std::string error_of(std::string_view text) {
  auto v = parse(text);
  return v ? "(parsed)" : v.error().message();
}

// Messages are compared whole, so wording and place are both fixed. Columns count from 1, and
// column 0 means nothing has been read on that line yet.
TEST(JsonReader, SyntaxErrorsNameTheFaultAndItsPlace) {
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"", "EOF while parsing a value at line 1 column 0"},
           {"   ", "EOF while parsing a value at line 1 column 3"},
           {"x", "expected value at line 1 column 1"},
           {"{} x", "trailing characters at line 1 column 4"},
           {"{}\n\n  }", "trailing characters at line 3 column 3"},
           {"[1,]", "trailing comma at line 1 column 4"},
           {R"({"a":1,})", "trailing comma at line 1 column 8"},
           {"[1 2]", "expected `,` or `]` at line 1 column 4"},
           {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
           {R"({"a" 1})", "expected `:` at line 1 column 6"},
           {"{1:2}", "key must be a string at line 1 column 2"},
           {"[1,", "EOF while parsing a value at line 1 column 3"},
           {"[1", "EOF while parsing a list at line 1 column 2"},
           {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
           {R"({"a")", "EOF while parsing an object at line 1 column 4"},
           {R"("abc)", "EOF while parsing a string at line 1 column 4"},
           {"tru", "EOF while parsing a value at line 1 column 3"},
           {"trux", "expected ident at line 1 column 4"},
           {"nul", "EOF while parsing a value at line 1 column 3"},
           {"01", "invalid number at line 1 column 2"},
           {"-", "EOF while parsing a value at line 1 column 1"},
           {"-x", "invalid number at line 1 column 2"},
           {"1.", "EOF while parsing a value at line 1 column 2"},
           {"1.x", "invalid number at line 1 column 3"},
           {"1e", "EOF while parsing a value at line 1 column 2"},
           {"1e+x", "invalid number at line 1 column 4"},
           {"1e400", "number out of range at line 1 column 5"},
           {"-1e400", "number out of range at line 1 column 6"},
           {R"("a\x")", "invalid escape at line 1 column 4"},
           {R"("\u12G4")", "invalid escape at line 1 column 6"},
           {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
           {"\"a\tb\"",
            "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
           {"\"a\nb\"",
            "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
           {R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7"},
           {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
           {R"("\ud800x")", "unexpected end of hex escape at line 1 column 8"},
           {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
           {"\"\xc3\"", "invalid unicode code point at line 1 column 2"},
           {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},
           {"\"\xf4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},
           {"\xef\xbb\xbf{}", "expected value at line 1 column 1"},
       }) {
    EXPECT_EQ(error_of(c.text), c.error) << c.text;
  }
}

// The place is also carried as a `Position` payload, so callers need not take it out of the
// message. Here `x` follows two spaces on the third line, hence 3, 3.
TEST(JsonReader, ErrorsAreSyntaxErrorsWithTheirPosition) {
  auto v = parse("[\n  1,\n  x]");
  ASSERT_FALSE(v);
  EXPECT_TRUE(v.error().is(JsonError::kSyntax));
  // Must stop the test on failure, since the next line dereferences the payload.
  ASSERT_NE(v.error().payload<Position>(), nullptr);
  EXPECT_EQ(*v.error().payload<Position>(), (Position{3, 3}));
}

TEST(JsonReader, WhitespaceAroundTheValueIsAccepted) {
  for (std::string_view text : {" {} ", "\t\r\n[]\n", "\n 5 \r\n", R"(  "s"  )"}) {
    EXPECT_TRUE(parse(text)) << text;
  }
}

// Builds `depth` opening brackets, the inner text, then as many closing ones: `nested(2)` gives
// `[[]]`.
std::string nested(int depth, std::string_view inner = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonReader, NestingStopsAtTheHundredAndTwentyEighthLevel) {
  EXPECT_TRUE(parse(nested(127)));
  // Each bracket takes one column, so the failing column equals the level refused: the 128th.
  EXPECT_EQ(error_of(nested(128)), "recursion limit exceeded at line 1 column 128");
  // Objects count alike, mixed with arrays.
  std::string mixed;
  // Each turn adds two levels and six characters, so 64 turns reach level 128 at column 64 * 6 =
  // 384, which is the place expected below.
  for (int i = 0; i < 64; ++i) mixed += R"({"k":[)";
  std::string closing;
  for (int i = 0; i < 64; ++i) closing += "]}";
  EXPECT_EQ(error_of(mixed + closing), "recursion limit exceeded at line 1 column 384");
  // Dropping the last `[` and its matching `]` leaves 127 levels, just inside the limit. The `1`
  // takes the place of the removed array as the innermost value.
  EXPECT_TRUE(parse(mixed.substr(0, mixed.size() - 1) + "1" + closing.substr(1)));
  // Far deeper input fails the same way, without exhausting the stack.
  EXPECT_EQ(error_of(nested(100000)), "recursion limit exceeded at line 1 column 128");
}

// The kind follows from the spelling and the range. Integers from 0 up to the 64-bit unsigned
// maximum are unsigned, negative ones down to the 64-bit signed minimum are signed, and a
// fraction, an exponent or an integer out of range gives a float.
TEST(JsonReader, NumbersKeepTheirKind) {
  struct Case {
    std::string text;
    Kind kind;
    std::string written;
  };
  // `-0` has to be a float, as an integer would lose its sign. `1e-400` quietly becomes zero,
  // whereas `1e400` is an error in the syntax test.
  for (const Case& c : std::vector<Case>{
           {"0", Kind::kUnsigned, "0"},
           {"18446744073709551615", Kind::kUnsigned, "18446744073709551615"},
           {"-1", Kind::kSigned, "-1"},
           {"-9223372036854775808", Kind::kSigned, "-9223372036854775808"},
           {"-9223372036854775809", Kind::kFloat, "-9.223372036854776e18"},
           {"18446744073709551616", Kind::kFloat, "1.8446744073709552e19"},
           {"-0", Kind::kFloat, "-0.0"},
           {"5.0", Kind::kFloat, "5.0"},
           {"1e3", Kind::kFloat, "1000.0"},
           {"1E-7", Kind::kFloat, "1e-7"},
           {"0.25", Kind::kFloat, "0.25"},
           {"1e300", Kind::kFloat, "1e300"},
           {"123456789012345678", Kind::kUnsigned, "123456789012345678"},
           {"1e-400", Kind::kFloat, "0.0"},
       }) {
    auto v = parse(c.text);
    ASSERT_TRUE(v) << c.text << ": " << v.error().message();
    EXPECT_EQ(v->kind(), c.kind) << c.text;
    EXPECT_EQ(write(*v), c.written) << c.text;
  }
  // Compared as an integer because a double cannot hold this value: it would round up to
  // 18446744073709551616.
  EXPECT_EQ(parse("18446744073709551615")->as_u64(), 18446744073709551615u);
  EXPECT_EQ(parse("-9223372036854775808")->as_i64(), INT64_MIN);
  // A float is not turned into an integer even when it has no fractional part.
  EXPECT_FALSE(parse("5.0")->as_u64());
}

TEST(JsonReader, StringsDecodeEscapesAndKeepUtf8) {
  struct Case {
    std::string text;
    std::string value;
  };
  for (const Case& c : std::vector<Case>{
           {R"("a\"b\\c\/d")", "a\"b\\c/d"},
           {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
           {R"("\u0041\u00e9\u20AC")", "A\xc3\xa9\xe2\x82\xac"},
           {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
           {R"("\u0000")", std::string(1, '\0')},
           {"\"caf\xc3\xa9 \xf0\x9f\x98\x80\"", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
           {"\"\x7f\"", "\x7f"},
       }) {
    auto v = parse(c.text);
    ASSERT_TRUE(v) << c.text << ": " << v.error().message();
    ASSERT_TRUE(v->as_string()) << c.text;
    EXPECT_EQ(*v->as_string(), c.value) << c.text;
  }
}

// Objects behave as an ordered list of entries, not a map, so a repeated key survives both parsing
// and writing.
TEST(JsonReader, ObjectsKeepOrderAndDuplicates) {
  auto v = parse(R"({"b":1,"a":2,"b":3,"\u0074ype":"x"})");
  ASSERT_TRUE(v);
  const Object& o = *v->as_object();
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0].key, "b");
  EXPECT_EQ(o[1].key, "a");
  EXPECT_EQ(o[2].key, "b");
  EXPECT_EQ(o[3].key, "type");
  // Lookup by key returns the first match, 1 and not the later 3.
  EXPECT_EQ(v->get("b").as_u64(), 1u);
  // A missing key yields a null value that can itself be searched, so lookups can be chained
  // without a check at each step.
  EXPECT_TRUE(v->get("missing").get("deeper").is_null());
  EXPECT_EQ(write(*v), R"({"b":1,"a":2,"b":3,"type":"x"})");
}

// A value's position is that of its last character, not its first: `22` covers columns 11 and 12
// and reports 12, and its array ends with the bracket at 13.
TEST(JsonReader, ValuesKnowWhereTheyEnd) {
  auto v = parse("{\"a\": [1, 22],\n \"b\": \"xy\"}");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->position(), (Position{2, 11}));
  EXPECT_EQ(v->get("a").position(), (Position{1, 13}));
  EXPECT_EQ((*v->get("a").as_array())[1].position(), (Position{1, 12}));
  EXPECT_EQ(v->get("b").position(), (Position{2, 10}));
  // A value built in code came from no text, so its position is unknown.
  EXPECT_FALSE(Value(1).position().known());
}

}  // namespace
}  // namespace pelr::json
