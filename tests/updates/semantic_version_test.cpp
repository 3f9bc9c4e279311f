#include "updates/semantic_version.h"

#include <gtest/gtest.h>

namespace pelr::updates {
namespace {

int order(std::string_view a, std::string_view b) {
  const auto left = parse_semantic_version(a);
  const auto right = parse_semantic_version(b);
  if (!left || !right) ADD_FAILURE() << a << " or " << b << " does not parse";
  const auto result = compare_versions(*left, *right);
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

TEST(SemanticVersion, OrdersReleasesAsSemVerPrescribes) {
  struct Case {
    std::string_view a, b;
    int expected;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"0.2.0", "0.1.0", 1},
           {"0.1.0", "0.1.0", 0},
           {"0.1.10", "0.1.9", 1},  // numbers, not texts
           {"0.1.0-rc.1", "0.1.0", -1},
           {"1.0.0-alpha", "1.0.0-alpha.1", -1},
           {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
           {"1.0.0-beta.2", "1.0.0-beta.11", -1},
           {"1.0.0-rc.1", "1.0.0-beta.11", 1},
           {"0.1.0+build.1", "0.1.0", 1},  // build metadata breaks the tie
           {"0.1.0+b", "0.1.0+a", 1},
       }) {
    EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(SemanticVersion, ReadsEachPart) {
  struct Case {
    std::string_view text;
    SemanticVersion expected;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"0.1.0", {0, 1, 0}},
           {"10.20.30", {10, 20, 30}},
           {"18446744073709551615.0.0", {18446744073709551615u, 0, 0}},
           {"1.0.0-rc.1", {1, 0, 0, {"rc", "1"}}},
           {"1.0.0+b.2", {1, 0, 0, {}, {"b", "2"}}},
           {"1.0.0-x-y.0+001.z", {1, 0, 0, {"x-y", "0"}, {"001", "z"}}},
       }) {
    EXPECT_EQ(parse_semantic_version(c.text), c.expected) << c.text;
  }
}

TEST(SemanticVersion, RefusesWhatIsNotAVersion) {
  for (std::string_view text :
       {"0.1", "1", "", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.0+", "1..0", "v1.0.0", "1.0.0-a..b",
        "1.0.0 ", "99999999999999999999.0.0", "1.2.3.4", "1.2.x", "+1.2.3", "1.2.-3"}) {
    EXPECT_FALSE(parse_semantic_version(text)) << text;
  }
  EXPECT_EQ(strip_version_prefix("vv1.2.3"), "1.2.3");
}

}  // namespace
}  // namespace pelr::updates
