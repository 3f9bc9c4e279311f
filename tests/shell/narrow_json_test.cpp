#include "shell/narrow_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/reader.h"

namespace pelr::shell {
namespace {

std::string narrowed_json_form(const std::string& json) {
  const auto wide = static_cast<std::size_t>(std::ranges::count_if(json, leads_wide));
  if (!narrowing_pays(wide, json.size())) return json;
  std::string out;
  append_narrowed(out, json);
  return out;
}

TEST(NarrowJson, WritesRareWideCharactersAsEscapes) {
  const std::string padding(200, 'a');
  struct Case {
    std::string json;
    std::string narrowed;
  };
  for (const auto& c : std::vector<Case>{
           {R"(["plain"])", R"(["plain"])"},
           // Latin-1 too: the engine takes only ASCII as it is.
           {"[\"" + padding + " café\"]", "[\"" + padding + " caf\\u00e9\"]"},
           // The first character escaped, and the last one kept as it is.
           {"[\"" + padding + "\xC2\x80\x7F\"]", "[\"" + padding + "\\u0080\x7F\"]"},
           // Frequent accented letters are left as they are.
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
    const std::string narrowed = narrowed_json_form(c.json);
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
