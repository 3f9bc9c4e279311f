/*
 * Checks how an outline tree is numbered: "1." at the top, "1.1" below it, then "(a)", and "(i)"
 * at each deeper level. Whole trees go through numbered_outline, which starts at the top level.
 * Direct calls to number_sections choose the depth and the parent label, so a single level can be
 * tried with unusual parents or long lists. The letter and roman counters are also tested alone,
 * at the values where their length or form changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/drafting/outline.h"

namespace pelr::domain::drafting {
namespace {

// A node whose text is its expected label, so a tree can check itself.
OutlineNode node(std::string text, std::vector<OutlineNode> children = {}) {
  return OutlineNode{std::move(text), std::move(children)};
}

// An empty list passes without any comparison, so the caller has to assert the number of top nodes
// first.
void expect_labels_equal_texts(const std::vector<NumberedNode>& nodes) {
  for (const auto& n : nodes) {
    EXPECT_EQ(n.label, n.text);
    expect_labels_equal_texts(n.children);
  }
}

TEST(DraftingOutline, LabelsFollowDepth) {
  // Counters restart under each parent, and from the third level on the label leaves out the
  // parent's: the child of "(iv)" is again "(i)", and so is its own child.
  auto numbered = numbered_outline({
      node("1."),
      node("2.", {node("2.1", {node("(a)", {node("(i)"), node("(ii)"), node("(iii)"),
                                            node("(iv)", {node("(i)", {node("(i)")})})}),
                               node("(b)")}),
                  node("2.2")}),
      node("3."),
  });
  ASSERT_EQ(numbered.size(), 3u);
  expect_labels_equal_texts(numbered);
}

TEST(DraftingOutline, EmptyOutlineGivesNothing) {
  EXPECT_TRUE(numbered_outline({}).empty());
}

TEST(DraftingOutline, TextsAndShapeAreKept) {
  auto numbered = numbered_outline({node("  keep [this]\n", {node("")})});
  ASSERT_EQ(numbered.size(), 1u);
  EXPECT_EQ(numbered[0].text, "  keep [this]\n");
  ASSERT_EQ(numbered[0].children.size(), 1u);
  // A node with an empty text still takes a number and stays in the tree.
  EXPECT_EQ(numbered[0].children[0], (NumberedNode{"1.1", "", {}}));
}

TEST(DraftingOutline, DepthOneTakesOffExactlyOneFinalPoint) {
  struct Case {
    std::optional<std::string> parent;
    std::size_t n;
    std::string label;
  };
  // Only one point goes before ".n" is added: "3.." becomes "3." and then "3..2". A parent without
  // a final point is used as it is, and a missing parent gives the same label as an empty one.
  for (const auto& c : std::vector<Case>{{"3.", 1, "3.1"},
                                         {"3.", 10, "3.10"},
                                         {"3..", 2, "3..2"},
                                         {"3", 4, "3.4"},
                                         {"", 1, ".1"},
                                         {std::nullopt, 1, ".1"},
                                         {std::nullopt, 12, ".12"}}) {
    // Empty nodes suffice, since the label depends on position; the last of n nodes carries the
    // number n.
    std::vector<OutlineNode> nodes(c.n);
    auto numbered = number_sections(nodes, 1, c.parent);
    ASSERT_EQ(numbered.size(), c.n);
    EXPECT_EQ(numbered.back().label, c.label) << c.parent.value_or("<none>");
  }
}

TEST(DraftingOutline, LetterAndRomanForms) {
  struct Case {
    std::size_t n;
    std::string letters;
    std::string roman;
  };
  // The letters have no zero digit, so 26 is "z" and 27 is "aa"; 702 = 26 * 26 + 26 is "zz" and
  // 703 starts three letters. Roman numbers have no upper limit: from 4000 on, each thousand adds
  // another "m".
  for (const auto& c : std::vector<Case>{
           {1, "a", "i"},
           {2, "b", "ii"},
           {4, "d", "iv"},
           {9, "i", "ix"},
           {26, "z", "xxvi"},
           {27, "aa", "xxvii"},
           {28, "ab", "xxviii"},
           {49, "aw", "xlix"},
           {52, "az", "lii"},
           {53, "ba", "liii"},
           {702, "zz", "dccii"},
           {703, "aaa", "dcciii"},
           {3999, "ewu", "mmmcmxcix"},
           {4000, "ewv", "mmmm"},
           {18278, "zzz", "mmmmmmmmmmmmmmmmmmcclxxviii"},
           {18279, "aaaa", "mmmmmmmmmmmmmmmmmmcclxxix"},
       }) {
    EXPECT_EQ(bijective_letters(c.n), c.letters) << c.n;
    EXPECT_EQ(lower_roman(c.n), c.roman) << c.n;
  }
}

TEST(DraftingOutline, LargeListsAreNumberedToTheEnd) {
  std::vector<OutlineNode> many(5000);
  for (std::size_t depth : {0u, 1u, 2u, 3u, 7u}) {
    auto numbered = number_sections(many, depth, "9.");
    ASSERT_EQ(numbered.size(), many.size());
    const std::vector<std::string> expected_last{"5000.", "9.5000", "(gjh)", "(mmmmm)", "(mmmmm)"};
    // Depths 3 and 7 share the roman form, and every depth from 4 on would use the last entry. The
    // parent "9." shows up only in the entry for depth 1.
    const std::size_t row = depth < 4 ? depth : 4;
    EXPECT_EQ(numbered.back().label, expected_last[row]) << depth;
    EXPECT_EQ(numbered[3998].label, (std::vector<std::string>{"3999.", "9.3999", "(ewu)",
                                                              "(mmmcmxcix)", "(mmmcmxcix)"}[row]))
        << depth;
  }
  // 2^32 and beyond: counts wider than 32 bits are written out in full.
  EXPECT_EQ(bijective_letters(4294967296u), "mwlqkwv");
  // One "m" for each thousand gives 1000 letters.
  EXPECT_EQ(lower_roman(1'000'000).size(), 1000u);
}

TEST(DraftingOutline, DeepNestingKeepsRomanBelowTheThirdLevel) {
  OutlineNode leaf = node("leaf");
  // Each pass puts the tree so far behind a "first" sibling. After 200 passes the path to the leaf
  // has 201 nodes, and each one below the root is the second child, hence "1.2", "(b)" and then
  // "(ii)" throughout.
  for (int i = 0; i < 200; ++i) leaf = node("level", {node("first"), std::move(leaf)});
  auto numbered = numbered_outline({leaf});
  std::vector<std::string> path;
  const NumberedNode* at = &numbered[0];
  while (true) {
    path.push_back(at->label);
    if (at->children.empty()) break;
    EXPECT_EQ(at->children[0].text, "first");
    // Follows the second child, the one that holds the nested tree; at points into numbered, which
    // must stay unchanged during the walk.
    at = &at->children.back();
  }
  ASSERT_EQ(path.size(), 201u);
  EXPECT_EQ(path[0], "1.");
  EXPECT_EQ(path[1], "1.2");
  EXPECT_EQ(path[2], "(b)");
  for (std::size_t i = 3; i < path.size(); ++i) EXPECT_EQ(path[i], "(ii)") << i;
  EXPECT_EQ(at->text, "leaf");
}

}  // namespace
}  // namespace pelr::domain::drafting
