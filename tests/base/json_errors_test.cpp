// The texts of data errors, as users read them in failure reports and IPC
// answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/errors.h"
#include "base/json/reader.h"

namespace pelr::json {
namespace {

TEST(JsonErrors, FoundValuesAreDescribedByKindAndValue) {
  struct Case {
    Value value;
    std::string description;
  };
  // The number rows show that the kind is kept: 5 is an integer and 5.0 a floating point, and
  // negative zero keeps its sign. The large integer is the greatest unsigned 64-bit value, which a
  // signed one could not hold. Among the strings, the bytes c2 a0 are a no-break space and come
  // out escaped, while c3 a9 is a letter and stays.
  for (const Case& c : std::vector<Case>{
           {Value(), "null"},
           {Value(true), "boolean `true`"},
           {Value(false), "boolean `false`"},
           {Value(5), "integer `5`"},
           {Value(-5), "integer `-5`"},
           {Value(std::uint64_t{18446744073709551615u}), "integer `18446744073709551615`"},
           {Value(5.0), "floating point `5.0`"},
           {Value(1e300), "floating point `1e300`"},
           {Value(-0.0), "floating point `-0.0`"},
           {Value("x"), "string \"x\""},
           {Value(""), "string \"\""},
           {Value("a\tb\"c\\"), R"(string "a\tb\"c\\")"},
           {Value("\xc2\xa0"), R"(string "\u{a0}")"},
           {Value("\xc3\xa9"), "string \"\xc3\xa9\""},
           {Value(Array{1}), "sequence"},
           {Value(Object{}), "map"},
       }) {
    EXPECT_EQ(describe(c.value), c.description);
  }
}

TEST(JsonErrors, BuildersGiveTheFixedTexts) {
  struct Case {
    Error error;
    std::string text;
  };
  // Six names, enough to reach the \"one of\" wording; one name stands alone and two are joined by
  // \"or\".
  const std::vector<std::string_view> six = {"matterCreated", "directoryTrusted", "closed",
                                             "detailsEdited", "reopened",         "deleted"};
  // A Found carries a ready description for cases where there is no Value to describe, so \"map\"
  // goes into the text as it is. An empty variant name still gets its pair of backquotes, and an
  // empty list of variants has a wording of its own.
  for (const Case& c : std::vector<Case>{
           {invalid_type(Value(42), "a formatted UUID string"),
            "invalid type: integer `42`, expected a formatted UUID string"},
           {invalid_type(Value(), "a string"), "invalid type: null, expected a string"},
           {invalid_type(Found{"map"}, "unit"), "invalid type: map, expected unit"},
           {invalid_value(Value(-1), "u64"), "invalid value: integer `-1`, expected u64"},
           {invalid_value(Found{"map"}, "map with a single key"),
            "invalid value: map, expected map with a single key"},
           {invalid_length(0, "struct variant MatterEvent::Closed with 1 element"),
            "invalid length 0, expected struct variant MatterEvent::Closed with 1 element"},
           {missing_field("type"), "missing field `type`"},
           {duplicate_field("closed_at"), "duplicate field `closed_at`"},
           {unknown_variant("x", {"scopeChanged"}), "unknown variant `x`, expected `scopeChanged`"},
           {unknown_variant("", {"pdf", "docx"}), "unknown variant ``, expected `pdf` or `docx`"},
           {unknown_variant("Closed", six),
            "unknown variant `Closed`, expected one of `matterCreated`, `directoryTrusted`, "
            "`closed`, `detailsEdited`, `reopened`, `deleted`"},
           {unknown_variant("x", std::span<const std::string_view>()),
            "unknown variant `x`, there are no variants"},
       }) {
    EXPECT_EQ(c.error.message(), c.text);
    EXPECT_TRUE(c.error.is(JsonError::kData));
    // The builders know nothing of the position in the text; it is added afterwards with at().
    EXPECT_FALSE(has_place(c.error));
  }
}

TEST(JsonErrors, APlaceIsAddedOnceAndOnlyWhenKnown) {
  Error placed = at(missing_field("type"), Position{1, 17});
  EXPECT_EQ(placed.message(), "missing field `type` at line 1 column 17");
  EXPECT_TRUE(has_place(placed));
  EXPECT_TRUE(placed.is(JsonError::kData));
  // The first place wins. An error passed up through several callers thus keeps the position
  // nearest to its cause, here column 17, and does not gather a second one.
  EXPECT_EQ(at(placed, Position{2, 3}).message(), "missing field `type` at line 1 column 17");
  // A default Position means the place is unknown, so the text is left unchanged.
  EXPECT_EQ(at(missing_field("type"), Position{}).message(), "missing field `type`");
  // Syntax errors from the reader already carry theirs.
  auto syntax = parse("[1,]");
  ASSERT_FALSE(syntax);
  EXPECT_TRUE(has_place(syntax.error()));
  // The column counts from 1: in [1,] the closing bracket is the fourth character. The position 9,
  // 9 given here is ignored.
  EXPECT_EQ(at(syntax.error(), Position{9, 9}).message(), "trailing comma at line 1 column 4");
}

}  // namespace
}  // namespace pelr::json
