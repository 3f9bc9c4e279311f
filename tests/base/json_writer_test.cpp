// The writer: the exact escaping table, number forms, member order, and the
// pretty layout of files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/writer.h"

namespace pelr::json {
namespace {

TEST(JsonWriter, EscapesExactlyTheTableAndNothingElse) {
  struct Case {
    // An owning string with a length, so that the NUL row can hold its byte; built from a plain
    // literal, that row would be empty.
    std::string text;
    std::string written;
  };
  for (const Case& c : std::vector<Case>{
           {"\"", R"("\"")"},
           {"\\", R"("\\")"},
           {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
           {std::string(1, '\0'), R"("\u0000")"},
           {"\x01", R"("\u0001")"},
           {"\x0b", R"("\u000b")"},
           {"\x1f", R"("\u001f")"},
           {"\x7f", "\"\x7f\""},
           {"/", R"("/")"},
           {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
            "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
           {"line\nfeed\ttab \"q\" back\\slash \x01",
            R"("line\nfeed\ttab \"q\" back\\slash \u0001")"},
           // Text that is not UTF-8 is written with U+FFFD, so it reads back.
           {"a\xff"
            "b",
            "\"a\xef\xbf\xbd"
            "b\""},
           {"\xc3", "\"\xef\xbf\xbd\""},
           {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
       }) {
    std::string out;
    append_quoted(out, c.text);
    EXPECT_EQ(out, c.written);
    // Asks only that the reader accepts the text, not that it gives back c.text: the rows with bad
    // UTF-8 come back holding U+FFFD instead.
    ASSERT_TRUE(parse(out)) << out;
  }
}

TEST(JsonWriter, KeysAreEscapedLikeStrings) {
  // The newline key comes out as a backslash and an n, since a raw control byte may not stand
  // inside a JSON string.
  EXPECT_EQ(write(Value(Object{{"a\"b", 1}, {"\n", true}})), R"({"a\"b":1,"\n":true})");
}

TEST(JsonWriter, NumbersInTheirShortestExactForm) {
  struct Case {
    double value;
    std::string written;
  };
  // The rows sit on both sides of each change of form: 1e15 is written out in full but 1e16 takes
  // an exponent, and 1e-5 is still 0.00001 where 1e-6 is not. Whole numbers keep a ".0" unless
  // they have an exponent. The last two rows are the smallest and the largest positive finite
  // doubles.
  for (const Case& c : std::vector<Case>{
           {0.0, "0.0"},
           {-0.0, "-0.0"},
           {1.0, "1.0"},
           {0.7, "0.7"},
           {-2.5, "-2.5"},
           {1234.5678, "1234.5678"},
           {1e15, "1000000000000000.0"},
           {1e16, "1e16"},
           {1.5e16, "1.5e16"},
           {1e-5, "0.00001"},
           {1.5e-5, "0.000015"},
           {1e-6, "1e-6"},
           {1.25e-7, "1.25e-7"},
           {1e300, "1e300"},
           {5e-324, "5e-324"},
           {1.7976931348623157e308, "1.7976931348623157e308"},
       }) {
    EXPECT_EQ(format_double(c.value), c.written);
    auto back = parse(c.written);
    ASSERT_TRUE(back) << c.written;
    // Compared without tolerance, as the shortest form must still name the same double. Since -0.0
    // == 0.0, the sign of zero is held by the text comparison above.
    EXPECT_EQ(back->as_f64(), c.value) << c.written;
  }
  // JSON has no spelling for infinity or NaN, so both become null and do not read back as numbers.
  EXPECT_EQ(write(Value(std::numeric_limits<double>::infinity())), "null");
  EXPECT_EQ(write(Value(std::numeric_limits<double>::quiet_NaN())), "null");
  // Integers must not pass through a double on the way out: 18446744073709551615 would be rounded
  // to 18446744073709551616. They also get no ".0".
  EXPECT_EQ(write(Value(Array{Value(std::uint64_t{18446744073709551615u}),
                              Value(std::int64_t{INT64_MIN}), Value(-3), Value(7u)})),
            "[18446744073709551615,-9223372036854775808,-3,7]");
}

TEST(JsonWriter, StreamingPlacesCommasAndKeepsOrder) {
  Writer w;
  w.begin_object();
  w.key("type");
  w.string("closed");
  w.key("list");
  w.begin_array();
  w.integer(1);
  // Empty containers count as elements, so a comma must follow each one although nothing was
  // written inside.
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.null();
  w.end_array();
  // The outer object already has a member, so this key needs a comma even though a whole array was
  // opened and closed in between.
  w.key("b");
  w.boolean(false);
  w.key("d");
  w.number(2.0);
  w.end_object();
  EXPECT_EQ(w.text(), R"({"type":"closed","list":[1,{},[],null],"b":false,"d":2.0})");
}

TEST(JsonWriter, PrettyLayoutForFiles) {
  // The keys are not in alphabetical order, which shows that the members are written as they were
  // listed.
  Value registry = Object{{"connectors", Array{Object{{"name", "dms"},
                                                      {"url", "https://x/mcp"},
                                                      {"enabled", true},
                                                      {"token_header", nullptr}}}},
                          {"disabled_required", Array{}}};
  // Each level indents by two spaces, an empty array stays on its key's line, and no newline
  // follows the last brace.
  EXPECT_EQ(write(registry, Style::kPretty),
            "{\n"
            "  \"connectors\": [\n"
            "    {\n"
            "      \"name\": \"dms\",\n"
            "      \"url\": \"https://x/mcp\",\n"
            "      \"enabled\": true,\n"
            "      \"token_header\": null\n"
            "    }\n"
            "  ],\n"
            "  \"disabled_required\": []\n"
            "}");
  EXPECT_EQ(write(Value(Object{}), Style::kPretty), "{}");
}

TEST(JsonWriter, ParseThenWriteGivesTheCompactForm) {
  auto v = parse(" { \"a\" : [ 1 , 2.50 , \"\\u00e9\\/\" ] , \"b\" : { } } ");
  ASSERT_TRUE(v);
  EXPECT_EQ(write(*v), "{\"a\":[1,2.5,\"\xc3\xa9/\"],\"b\":{}}");
}

// A whole value is written into one allocation of exactly its size, so a
// text of megabytes never grows by copying: the size worked out beforehand
// must match what is written, in both styles, escapes and all.
TEST(JsonWriter, WholeValueIsWrittenIntoOneAllocationOfItsSize) {
  // Mixes values whose written length is easy to get wrong: a quote takes two bytes, \x01 takes
  // six, and both long integers take twenty characters, one of them counting its minus sign.
  Value nested =
      Object{{"matters", Array{Object{{"name", "Acme v. \"Widget\" \\ Co"},
                                      {"notes", "line\nbreak\ttab\x01\x1f"},
                                      {"count", std::int64_t{-9'223'372'036'854'775'807}},
                                      {"big", std::uint64_t{18'446'744'073'709'551'615u}},
                                      {"zero", 0},
                                      {"title", "d\xc3\xa9j\xc3\xa0 vu \xe2\x80\x94"}},
                               Object{}, Array{}, nullptr, true, false}},
             {"empty", Object{}}};
  for (Style style : {Style::kCompact, Style::kPretty}) {
    const std::string text = write(nested, style);
    ASSERT_GT(text.size(), 30u);  // past the string's own small buffer
    // Spare capacity would mean that the size was overestimated, or that the string had to grow
    // while it was written.
    EXPECT_EQ(text.capacity(), text.size()) << (style == Style::kPretty ? "pretty" : "compact");
  }
}

}  // namespace
}  // namespace pelr::json
