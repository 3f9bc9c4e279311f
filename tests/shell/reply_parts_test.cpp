/*
 * Tests how a large JSON array is cut into smaller arrays that the page can join again.
 * listing_parts returns all the parts at once, ListingCutter hands them out one by one through
 * next(), and ok_reply_cutter makes a cutter only for a value that the whole reply would accept.
 * Most checks join the parts with joined and compare the result with the original as parsed
 * values. The tests also fix what is given when the text is no listing or breaks off midway.
 */
#include "shell/reply_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "shell/reply_text.h"

namespace pelr::shell {
namespace {

// The parts' elements written back into one array, as the page joins them.
std::string joined(const std::vector<std::string>& parts) {
  std::string all = "[";
  for (const std::string& part : parts) {
    // Drops the part's opening and closing bracket, so "[1]" and "[2,3]" become "[1,2,3]". A part
    // must be at least these two characters long.
    const std::string_view inner = std::string_view(part).substr(1, part.size() - 2);
    if (inner.empty()) continue;
    if (all.size() > 1) all += ',';
    all += inner;
  }
  return all + "]";
}

std::string normalised(std::string_view json) {
  // Parsing and writing again removes differences in spacing, so two texts compare equal when
  // their values do. Text that does not parse fails the test and gives an empty string.
  auto value = json::parse(json);
  EXPECT_TRUE(value.has_value()) << json;
  return value ? json::write(*value) : std::string();
}

TEST(ListingParts, CutsOnlyBetweenElementsAndKeepsTheValue) {
  struct Case {
    std::string name;
    std::string value;
    // The first number is the size for the first part, the second the size for each later one.
    PartSizes sizes;
    std::size_t parts;
  };
  const std::vector<Case> cases{
      {"numbers", "[1,2,3,4,5,6]", {1, 1}, 6},
      {"two by two", "[1,2,3,4,5,6]", {3, 3}, 3},
      {"a small first part, then larger",
       "[10,20,30,40,50,60,70]",
       {1, 8},
       3},  // [10] [20,30,40] [50,60,70]
      {"strings holding brackets, commas, quotes and escapes",
       R"(["a,b","]","[{","\"],","\\",",\\\"x"])",
       {1, 1},
       6},
      {"nested arrays and objects",
       R"([{"a":[1,2,{"b":"],"}]},[[3],[4,[5]]],{"c":{}},[]])",
       {1, 1},
       4},
      {"spaces around elements", " [ 1 , {\"a\" : [ 2 ] } ,\n\"x\" ] ", {1, 1}, 3},
      {"one element past the size is a part alone", R"(["aaaaaaaaaaaaaaaa",1,2])", {4, 4}, 2},
      {"everything in one part", "[1,2,3]", {1000, 1000}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A size is a lower bound: a part is closed at the first element that reaches it. With {1, 8},
    // 10 fills the first part, and the second goes on through 20 and 30 until 40 brings it to 8
    // characters.
    const std::vector<std::string> parts = listing_parts(c.value, c.sizes, false);
    EXPECT_EQ(parts.size(), c.parts);
    // Brackets and commas inside strings must not be taken for structure; a cut at one of them
    // would leave a part that does not parse.
    for (const std::string& part : parts) EXPECT_TRUE(json::parse(part).has_value()) << part;
    EXPECT_EQ(normalised(joined(parts)), normalised(c.value));
  }
}

TEST(ListingParts, GivesNoneForWhatIsNoListing) {
  for (const std::string_view value :
       {"", "{}", R"({"a":[1,2]})", "[]", " [ ] ", "\"[1,2]\"", "12", "null", "[1,,2]", "[1,2,]"}) {
    SCOPED_TRACE(value);
    // An empty array counts as no listing since it has no elements to give. A fault anywhere
    // yields no parts at all, even when good elements come before it.
    EXPECT_TRUE(listing_parts(value, {1, 1}, false).empty());
  }
}

// A listing's text, its closing bracket left off: `count` strings of
// `width` letters each.
std::string strings_listing(int count, std::size_t width) {
  std::string value = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) value += ',';
    value += '"';
    value.append(width, 'a');
    value += '"';
  }
  return value;
}

TEST(ListingParts, PartsAreAsLargeAsAsked) {
  // Each element takes 100 characters: 97 letters, two quotes and a comma. The allowed overshoot
  // of 200 therefore leaves room for about two elements.
  const std::string value = strings_listing(1000, 97) + "]";
  const std::vector<std::string> parts = listing_parts(value, {1000, 10'000}, false);
  ASSERT_GE(parts.size(), 3u);
  EXPECT_GE(parts.front().size(), 1000u);
  EXPECT_LT(parts.front().size(), 1200u);
  // The last part is left out because it holds whatever remains and may be short.
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    EXPECT_GE(parts[i].size(), 10'000u);
    EXPECT_LT(parts[i].size(), 10'200u);
  }
  EXPECT_EQ(normalised(joined(parts)), normalised(value));
}

TEST(OkReplyCutter, NarrowsAsTheWholeReplyWouldAndRefusesWhatItRefuses) {
  // A rare wide character: the whole reply would be narrowed, so is each part.
  const std::string value = strings_listing(200, 100) + ",\"caf\xC3\xA9 \xE2\x80\x94\"]";
  std::optional<ListingCutter> cutter = ok_reply_cutter(value, {512, 4096});
  ASSERT_TRUE(cutter.has_value());
  std::vector<std::string> parts;
  while (std::optional<std::string> part = cutter->next()) parts.push_back(std::move(*part));
  EXPECT_TRUE(cutter->done());
  ASSERT_GT(parts.size(), 1u);
  for (const std::string& part : parts) {
    for (const char c : part) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  }
  // The wide characters stand in the last element, so their escapes must turn up in the last part.
  EXPECT_NE(parts.back().find(R"(caf\u00e9 \u2014)"), std::string::npos);
  EXPECT_EQ(normalised(joined(parts)), normalised(value));

  // Text the whole reply would refuse, or a value that is no listing, gives
  // no cutter, so the call gets the whole reply (or its refusal) instead.
  using namespace std::string_literals;
  // The s suffix keeps the NUL and what follows it in the string; the first text has a lead byte
  // without its continuation.
  for (const std::string& bad : {"[\"a\",\"\xC3\"]"s, "[\"a\",\"b\0c\"]"s}) {
    EXPECT_FALSE(ok_reply_cutter(bad, {1, 1}).has_value());
  }
  EXPECT_FALSE(ok_reply_cutter(R"({"a":[1,2]})", {1, 1}).has_value());
}

TEST(ListingCutter, GivesPartsOneAtATimeAndOwnsUpToAFaultFoundLate) {
  ListingCutter whole("[1,2,3]", {1, 1}, false);
  ASSERT_TRUE(whole.is_listing());
  EXPECT_EQ(whole.next(), "[1]");
  // done() turns true only once the last part has been handed out.
  EXPECT_FALSE(whole.done());
  EXPECT_EQ(whole.next(), "[2]");
  EXPECT_EQ(whole.next(), "[3]");
  EXPECT_TRUE(whole.done());
  EXPECT_FALSE(whole.failed());
  EXPECT_EQ(whole.next(), std::nullopt);

  // The first parts are given before the fault further on is met.
  struct Broken {
    std::string_view text;
    std::vector<std::string> given;
  };
  // Where the fault is noticed decides what is still given. A comma right before the closing
  // bracket is met while 2 is being cut, so only [1] comes out; in the other texts the fault lies
  // beyond 2, and [2] is given first.
  for (const Broken& broken :
       {Broken{"[1,2,]", {"[1]"}}, Broken{"[1,2,,3]", {"[1]", "[2]"}},
        Broken{R"([1,2,"open])", {"[1]", "[2]"}}, Broken{"[1,2,[3]", {"[1]", "[2]"}}}) {
    SCOPED_TRACE(broken.text);
    ListingCutter cutter(broken.text, {1, 1}, false);
    ASSERT_TRUE(cutter.is_listing());
    std::vector<std::string> given;
    while (std::optional<std::string> part = cutter.next()) given.push_back(std::move(*part));
    EXPECT_EQ(given, broken.given);
    // next() returns nothing both at the end and at a fault, so a caller has to ask failed() or
    // done() to tell a complete listing from a broken one.
    EXPECT_TRUE(cutter.failed());
    EXPECT_FALSE(cutter.done());
  }
}

}  // namespace
}  // namespace pelr::shell
