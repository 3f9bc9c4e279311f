#include "shell/narrow_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/reader.h"

namespace pelr::shell {
namespace {

TEST(NarrowJson, WritesRareWideCharactersAsEscapes) {
  const std::string padding(200, 'a');
  struct Case {
    std::string json;
    std::string narrowed;
  };
  for (const auto& c : std::vector<Case>{
           {R"(["plain"])", R"(["plain"])"},
           // Latin-1 stays: the engine keeps it one byte wide.
           {R"(["café, naïve"])", R"(["café, naïve"])"},
           {"[\"" + padding + " — \"]", "[\"" + padding + " \\u2014 \"]"},
           {"[\"" + padding + "’s\"]", "[\"" + padding + "\\u2019s\"]"},
           // Above U+FFFF: a surrogate pair, as JSON spells it.
           {"[\"" + padding + "😀\"]", "[\"" + padding + "\\ud83d\\ude00\"]"},
           // The largest two-byte and three-byte characters.
           {"[\"" + padding + "߿￿\"]", "[\"" + padding + "\\u07ff\\uffff\"]"},
           // Escapes already there are left as they are.
           {"[\"" + padding + "\\u2014—\"]", "[\"" + padding + "\\u2014\\u2014\"]"},
           // Mostly wide text is left whole: escapes would triple it.
           {R"(["अनुबंध की शर्तें"])", R"(["अनुबंध की शर्तें"])"},
       }) {
    const std::string narrowed = narrow_json(c.json).value_or(c.json);
    EXPECT_EQ(narrowed, c.narrowed) << c.json;
    // The same JSON value either way.
    auto before = json::parse(c.json);
    auto after = json::parse(narrowed);
    ASSERT_TRUE(before && after) << c.json;
    EXPECT_EQ(*after, *before) << c.json;
  }
}

}  // namespace
}  // namespace pelr::shell
