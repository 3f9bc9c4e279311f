/*
 * Checks the search for drafting marks, in square brackets or double braces, in the texts of a
 * numbered outline. Each mark found gives a warning with the number of its node, a kind and a
 * snippet of the text around it. Most tests put one text into a single node through warnings_of
 * and compare the resulting list, including its order. The last ones call collect_draft_warnings
 * directly, with a tree or with a list that already has an entry, because the function appends to
 * the vector it is given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/drafting/draft_warnings.h"

namespace pelr::domain::drafting {
namespace {

using Kind = DraftWarningKind;

// The text sits in one childless node, so each warning carries the number "7.", which the expected
// values built by all() repeat.
std::vector<DraftWarning> warnings_of(const std::string& text) {
  std::vector<DraftWarning> warnings;
  collect_draft_warnings({NumberedNode{"7.", text, {}}}, warnings);
  return warnings;
}

// Expects one warning per snippet, in the given order and all of the same kind; rows that expect
// no warning use {} instead.
std::vector<DraftWarning> all(Kind kind, const std::vector<std::string>& snippets) {
  std::vector<DraftWarning> warnings;
  for (const auto& s : snippets) warnings.push_back({"7.", kind, s});
  return warnings;
}

TEST(DraftingWarnings, KindsAndSnippets) {
  struct Case {
    std::string text;
    std::vector<DraftWarning> expected;
  };
  // Blanks at the ends of a bracket and ASCII letter case do not matter. "citation needed" must
  // then be the whole content, so a colon with a case name or a doubled inner space turns it into
  // a placeholder. "lawyer to confirm" need only come first, and more text may follow. Any other
  // closed bracket is a placeholder, even an empty one. Braces count only when two open and two
  // close, and "[{{x}}]" gives two warnings, one for the bracket and one for the braces.
  const std::vector<Case> cases{
      {"The tenant shall pay the rent monthly [citation needed] and keep the premises in good "
       "repair.",
       all(Kind::kCitationNeeded, {"ay the rent monthly [citation needed] and keep the premis"})},
      {"Completion shall take place on [LAWYER TO CONFIRM: date] at the offices of the seller.",
       all(Kind::kLawyerToConfirm,
           {"shall take place on [LAWYER TO CONFIRM: date] at the offices of t"})},
      {"This agreement is made between {{client_name}} and the supplier named in the schedule.",
       all(Kind::kPlaceholder, {"ent is made between {{client_name}} and the supplier na"})},
      {"[ Citation Needed ]", all(Kind::kCitationNeeded, {"[ Citation Needed ]"})},
      {"[\u3000CITATION NEEDED\u00a0\t]",
       all(Kind::kCitationNeeded, {"[\u3000CITATION NEEDED\u00a0\t]"})},
      {"[citation needed: Smith v Jones]",
       all(Kind::kPlaceholder, {"[citation needed: Smith v Jones]"})},
      {"[citation  needed]", all(Kind::kPlaceholder, {"[citation  needed]"})},
      // Only the ASCII letters fold: the Kelvin sign is not a k, the long s not an s.
      {"[citation needed\u212a]", all(Kind::kPlaceholder, {"[citation needed\u212a]"})},
      {"[citation needed]\u017f", all(Kind::kCitationNeeded, {"[citation needed]\u017f"})},
      {"[lawyer to confirm the governing law]",
       all(Kind::kLawyerToConfirm, {"[lawyer to confirm the governing law]"})},
      {"[ Lawyer To Confirm]", all(Kind::kLawyerToConfirm, {"[ Lawyer To Confirm]"})},
      {"[please LAWYER TO CONFIRM]", all(Kind::kPlaceholder, {"[please LAWYER TO CONFIRM]"})},
      {"[LAWYER TO CONFIR]", all(Kind::kPlaceholder, {"[LAWYER TO CONFIR]"})},
      {"[]", all(Kind::kPlaceholder, {"[]"})},
      {"[ ]", all(Kind::kPlaceholder, {"[ ]"})},
      {"a reported case [2019] EWCA Civ 1",
       all(Kind::kPlaceholder, {"a reported case [2019] EWCA Civ 1"})},
      {"[a [b] c]", all(Kind::kPlaceholder, {"[a [b] c]"})},
      {"an opening [ with no closing bracket after it", {}},
      {"a closing ] before [ an opening", {}},
      {"[[[ {{{{ }", {}},
      {"{{a}", {}},
      {"{{}", {}},
      {"{ {a}}", {}},
      {"{{}}", all(Kind::kPlaceholder, {"{{}}"})},
      {"{{{x}}}", all(Kind::kPlaceholder, {"{{{x}}}"})},
      {"{{a}} {{b}}", all(Kind::kPlaceholder, {"{{a}} {{b}}", "{{a}} {{b}}"})},
      {"[{{x}}]", {{"7.", Kind::kPlaceholder, "[{{x}}]"}, {"7.", Kind::kPlaceholder, "[{{x}}]"}}},
      {"", {}},
      {"no marks at all", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(warnings_of(c.text), c.expected) << c.text;
}

TEST(DraftingWarnings, BracketWarningsComeBeforeBraceWarnings) {
  const std::string text = "{{first}} then [second] and {{third}} and [fourth]";
  auto warnings = warnings_of(text);
  // The brackets of the whole text come first, then the braces, so {{first}} is reported third
  // although it opens the text. Snippets are cut by length alone and may split a neighbouring
  // mark: 20 characters after "[second]" end just at the "[" of the fourth mark.
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0].snippet, "{{first}} then [second] and {{third}} and [");
  EXPECT_EQ(warnings[1].snippet, "] and {{third}} and [fourth]");
  EXPECT_EQ(warnings[2].snippet, "{{first}} then [second] and {");
  EXPECT_EQ(warnings[3].snippet, "} then [second] and {{third}} and [fourth]");
}

TEST(DraftingWarnings, SnippetCountsCharactersNotBytes) {
  struct Case {
    std::string text;
    std::string snippet;
  };
  // In the first row 25 digits stand on each side of the mark and five are dropped from each,
  // which leaves 20 + 3 + 20 = 43 characters. In the accent and emoji row 22 stand on each side
  // and two are dropped; the 20 kept emoji take 80 bytes, so a limit counted in bytes would cut
  // far too early.
  const std::vector<Case> cases{
      // At most 20 characters either side; fewer near the ends of the text.
      {"0123456789012345678901234[x]0123456789012345678901234",
       "56789012345678901234[x]01234567890123456789"},
      {"short [x] text", "short [x] text"},
      // Precomposed accents and an emoji are one character each.
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9[x]"
       "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
       "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
       "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9[x]"
       "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
       "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
       "\U0001F600\U0001F600\U0001F600\U0001F600"},
      // Line breaks stay; nothing is trimmed.
      {"line one\nline two [x]\n  next", "line one\nline two [x]\n  next"},
  };
  for (const auto& c : cases) {
    auto warnings = warnings_of(c.text);
    // Guards the access to the first warning and also shows that the single mark is reported once.
    ASSERT_EQ(warnings.size(), 1u) << c.text;
    EXPECT_EQ(warnings[0].snippet, c.snippet) << c.text;
  }
}

TEST(DraftingWarnings, SnippetOfCharacters) {
  // A u32string has one element per character, so positions count characters: "[" is at 2 and "]"
  // at 4. The text is shorter than the 20 characters of context, so both ranges return all of it.
  // For the empty text position 0 is already past the end, and the result must be empty.
  const std::u32string chars = U"ab[\u00e9]cd";
  EXPECT_EQ(warning_snippet(chars, 2, 4), "ab[\u00e9]cd");
  EXPECT_EQ(warning_snippet(chars, 0, 0), "ab[\u00e9]cd");
  EXPECT_EQ(warning_snippet(U"", 0, 0), "");
}

TEST(DraftingWarnings, WalkIsDepthFirstParentBeforeChildren) {
  // A node reports its own marks before those of its children, and a child's whole subtree comes
  // before the next sibling, so "(a)" stands between "1.1" and "1.2". Node "2." has no mark, yet
  // its child is still visited.
  const std::vector<NumberedNode> outline{
      {"1.",
       "[one] {{one}}",
       {{"1.1", "[one-one]", {{"(a)", "{{deep}}", {}}}}, {"1.2", "[one-two]", {}}}},
      {"2.", "nothing here", {{"2.1", "[two-one]", {}}}},
  };
  std::vector<DraftWarning> warnings;
  collect_draft_warnings(outline, warnings);
  // Only number and snippet are compared. The two entries for "1." look the same because its short
  // text fits whole into both snippets, the one for the bracket and the one for the braces.
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& w : warnings) got.emplace_back(w.node_number, w.snippet);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"1.", "[one] {{one}}"},
                     {"1.", "[one] {{one}}"},
                     {"1.1", "[one-one]"},
                     {"(a)", "{{deep}}"},
                     {"1.2", "[one-two]"},
                     {"2.1", "[two-one]"},
                 }));
}

TEST(DraftingWarnings, AppendsToWhatTheCallerHolds) {
  // The entry already there must stay first and unchanged, so one vector can gather the warnings
  // of several calls.
  std::vector<DraftWarning> warnings{{"0.", Kind::kPlaceholder, "earlier"}};
  collect_draft_warnings({NumberedNode{"1.", "[x]", {}}}, warnings);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].snippet, "earlier");
  EXPECT_EQ(warnings[1].node_number, "1.");
}

}  // namespace
}  // namespace pelr::domain::drafting
