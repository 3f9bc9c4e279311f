/*
 * Pins the steps that locate a quote in a document's text runs. Text is normalized to lower-case
 * letters and digits, with an origin kept for every resulting character; runs are joined without
 * separators, and a quote is split at its ellipses. Fragments are then searched in the joined text
 * and hits are mapped back through the origins to slices of the source runs. Positions count
 * source characters, not bytes, and a slice reads run index, start, length.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "domain/citations/run_matching.h"
#include "domain/citations/text_normalization.h"

namespace pelr::domain::citations {
namespace {

// Narrows to UTF-8 so that results can be compared and streamed as ordinary strings.
std::string utf8(std::u32string_view chars) {
  return base::encode_utf8(chars);
}

TEST(CitationsNormalization, CharactersAndOrigins) {
  struct Case {
    std::string text;
    std::u32string chars;
    // Entry i is the index of the source character that produced chars[i]. "A-b 9" gives 0, 2, 4
    // because the dash and the blank use up positions 1 and 3.
    std::vector<std::size_t> origin;
  };
  // One source character may yield several entries with the same origin, or none at all. Malformed
  // bytes still take a position, which is why the "a" after \xff has origin 1.
  const std::vector<Case> cases{
      {"", U"", {}},
      {" ,.-!? \t\n", U"", {}},
      {"A-b 9", U"ab9", {0, 2, 4}},
      {"\u00c9COLE", U"ecole", {0, 1, 2, 3, 4}},            // É decomposes, its accent drops
      {"\ufb01le", U"file", {0, 0, 1, 2}},                  // the fi ligature gives two
      {"x\u00b2", U"x2", {0, 1}},                           // superscript two
      {"\uff11\uff12", U"12", {0, 1}},                      // full-width digits
      {"\u00bd", U"12", {0, 0}},                            // ½: the fraction slash drops
      {"\u0130", U"i", {0}},                                // İ: I and a dot that is no letter
      {"\u1e9e\u03a3\u2160", U"\u00df\u03c3i", {0, 1, 2}},  // ẞ Σ, and Ⅰ decomposes to I
      {"\uac01", U"\u1100\u1161\u11a8", {0, 0, 0}},         // a Hangul syllable, three jamo
      {"\uac00", U"\u1100\u1161", {0, 0}},                  // no trailing jamo
      {"\U0001F600 ab", U"ab", {2, 3}},                     // the emoji is one character
      {"e\u0301", U"e", {0}},                               // a combining accent is dropped
      {"\u0345", U"\u0345", {0}},                           // Alphabetic although a mark
      {"\u00a0\u2003\u3000", U"", {}},
      {"\xff"
       "a\xc3",
       U"a",
       {1}},  // bad bytes count, give nothing
  };
  for (const auto& c : cases) {
    const NormalizedText n = normalize_with_offsets(c.text);
    EXPECT_EQ(utf8(n.chars), utf8(c.chars)) << c.text;
    EXPECT_EQ(n.origin, c.origin) << c.text;
  }
}

TEST(CitationsNormalization, RunsJoinWithNothingBetween) {
  const NormalizedRuns n = normalize_runs({"Con", "", " -- ", "tract\u00e9"});
  EXPECT_EQ(utf8(n.text), "contracte");
  ASSERT_EQ(n.runs.size(), 4u);
  EXPECT_EQ(n.runs[0], (NormalizedRun{U"con", {0, 1, 2}, 0}));
  EXPECT_EQ(n.runs[1], (NormalizedRun{U"", {}, 3}));
  EXPECT_EQ(n.runs[2], (NormalizedRun{U"", {}, 3}));
  EXPECT_EQ(n.runs[3], (NormalizedRun{U"tracte", {0, 1, 2, 3, 4, 5}, 3}));
  EXPECT_TRUE(normalize_runs({}).runs.empty());
}

TEST(CitationsNormalization, QuoteFragments) {
  struct Case {
    std::string quote;
    std::vector<std::string> fragments;
  };
  // Three or more dots in a row split, and so does U+2026; two dots, or dots with blanks between
  // them, simply vanish. Parts that normalize to nothing are left out, so "...a..." has one
  // fragment.
  const std::vector<Case> cases{
      {"alpha ... omega", {"alpha", "omega"}},
      {"alpha....omega", {"alpha", "omega"}},
      {"alpha\u2026omega", {"alpha", "omega"}},
      {"a.b", {"ab"}},
      {"a..b", {"ab"}},
      {"a . . . b", {"ab"}},
      {"a..\u2026b", {"a", "b"}},
      {"...a...", {"a"}},
      {"a ... ... b \u2026 c", {"a", "b", "c"}},
      {"\u2026", {}},
      {"...", {}},
      {". . .", {}},
      {"", {}},
      {"!?;", {}},
      {"The Tenant\u2026 shall PAY", {"thetenant", "shallpay"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& f : split_quote_fragments(c.quote)) got.push_back(utf8(f));
    EXPECT_EQ(got, c.fragments) << c.quote;
  }
}

TEST(CitationsNormalization, FindFragment) {
  struct Case {
    std::u32string haystack;
    std::u32string needle;
    std::optional<std::size_t> at;
  };
  // An empty needle is not found, even in an empty haystack, unlike std::u32string::find, which
  // would report 0.
  const std::vector<Case> cases{
      {U"abcabc", U"bc", 1}, {U"abcabc", U"abc", 0}, {U"abc", U"abc", 0},
      {U"abc", U"abcd", {}}, {U"abc", U"", {}},      {U"", U"", {}},
      {U"", U"a", {}},       {U"aab", U"ab", 1},     {U"abc", U"cb", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_fragment(c.haystack, c.needle), c.at)
        << utf8(c.haystack) << " / " << utf8(c.needle);
  }
}

std::vector<std::vector<RunSlice>> slices_of(const std::vector<SpanMatch>& matches) {
  std::vector<std::vector<RunSlice>> slices;
  for (const auto& m : matches) slices.push_back(m.slices);
  return slices;
}

TEST(CitationsRunMatching, FindInRuns) {
  struct Case {
    std::string name;
    std::vector<std::string> runs;
    std::string needle;
    std::vector<std::vector<RunSlice>> matches;
  };
  // A slice runs from the origin of the first matched character to that of the last. In "(a-b)"
  // these are 1 and 3, giving length 3 with the dash included. Half a ligature still covers the
  // whole source character. A needle that normalizes to nothing matches nowhere, and after a hit
  // the search goes on behind it, so "aaaa" holds "aa" at 0 and 2.
  const std::vector<Case> cases{
      {"case and accents", {"une \u00e9cole"}, "\u00c9COLE", {{{0, 4, 5}}}},
      {"ligature", {"\ufb01le"}, "file", {{{0, 0, 3}}}},
      {"full-width digits", {"clause \uff11\uff12"}, "12", {{{0, 7, 2}}}},
      {"superscript", {"x\u00b2"}, "2", {{{0, 1, 1}}}},
      {"punctuation between is covered", {"(a-b)"}, "ab", {{{0, 1, 3}}}},
      {"across runs", {"con", "tract"}, "contract", {{{0, 0, 3}, {1, 0, 5}}}},
      {"no overlap", {"aaaa"}, "aa", {{{0, 0, 2}}, {{0, 2, 2}}}},
      {"earlier hit wins", {"aaa"}, "aa", {{{0, 0, 2}}}},
      {"emoji counts once", {"\U0001F600 ab"}, "ab", {{{0, 2, 2}}}},
      {"punctuation run keeps its index", {"a", " - ", "b"}, "ab", {{{0, 0, 1}, {2, 0, 1}}}},
      {"empty runs keep their index", {"", "x", "", "ab"}, "ab", {{{3, 0, 2}}}},
      {"three runs", {"ab", "cd", "ef"}, "bcde", {{{0, 1, 1}, {1, 0, 2}, {2, 0, 1}}}},
      {"ligature half", {"\ufb01"}, "i", {{{0, 0, 1}}}},
      {"not there", {"abc"}, "abd", {}},
      {"punctuation needle", {"a ... b"}, "...", {}},
      {"dash needle", {"a - b"}, " - ", {}},
      {"empty needle", {"abc"}, "", {}},
      {"no runs", {}, "abc", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(slices_of(find_in_runs(c.runs, c.needle)), c.matches) << c.name;
}

TEST(CitationsRunMatching, SpansForRange) {
  // Ranges are half-open over the joined text. For 1 to 3 that means "b" and "c": "b" has origin 2
  // in run 0, "c" origin 0 in run 3. The runs without letters yield no slice.
  const NormalizedRuns n = normalize_runs({"a b", "", "--", "c,d", "e"});
  // Joined "abcde"; run 3 starts at 2.
  EXPECT_EQ(spans_for_range(n.runs, 0, 5),
            (std::vector<RunSlice>{{0, 0, 3}, {3, 0, 3}, {4, 0, 1}}));
  EXPECT_EQ(spans_for_range(n.runs, 1, 3), (std::vector<RunSlice>{{0, 2, 1}, {3, 0, 1}}));
  EXPECT_EQ(spans_for_range(n.runs, 3, 4), (std::vector<RunSlice>{{3, 2, 1}}));
  EXPECT_TRUE(spans_for_range(n.runs, 2, 2).empty());
  EXPECT_TRUE(spans_for_range(n.runs, 5, 9).empty());
}

TEST(CitationsRunMatching, LocateQuote) {
  const std::vector<std::string> runs{"The tenant shall pay the rent ", "monthly in advance. ",
                                      "The landlord shall repair the roof."};
  struct Case {
    std::string name;
    std::string quote;
    // Absent means that no fragment was located, not an empty list of slices.
    std::optional<std::vector<RunSlice>> slices;
  };
  // In the "arrears" row the quote normalizes to 40 characters. Its first 30 match at 0, and the
  // reported range is the full 0 to 40, which ends with "advance", at length 18 in run 1. In the
  // next row the hit starts at 20 and the quote has 56 characters; 76 lies beyond the 69 of the
  // joined text, so the range stops there.
  const std::vector<Case> cases{
      {"one fragment across runs", "rent monthly", std::vector<RunSlice>{{0, 25, 4}, {1, 0, 7}}},
      {"fragments in reverse order keep quote order", "repair the roof ... the tenant shall",
       std::vector<RunSlice>{{2, 19, 15}, {0, 0, 16}}},
      {"missing fragment adds nothing", "landlord \u2026 nowhere to be seen",
       std::vector<RunSlice>{{2, 4, 8}}},
      {"first 30 characters decide, full length reported",
       "The tenant shall pay the rent monthly in arrears",
       std::vector<RunSlice>{{0, 0, 29}, {1, 0, 18}}},
      {"cut at the end of the text",
       "rent monthly in advance the landlord shall repair the roof and more",
       std::vector<RunSlice>{{0, 25, 4}, {1, 0, 18}, {2, 0, 34}}},
      {"nothing found", "nowhere", std::nullopt},
      {"no fragments", "... \u2026", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto located = locate_quote_in_runs(runs, c.quote);
    // Fatal, because the loop would otherwise go on to dereference an expected value that may be
    // absent.
    ASSERT_EQ(located.has_value(), c.slices.has_value()) << c.name;
    if (located) {
      EXPECT_EQ(located->slices, *c.slices) << c.name;
    }
  }
  EXPECT_EQ(locate_quote_in_runs({}, "anything"), std::nullopt);
}

}  // namespace
}  // namespace pelr::domain::citations
