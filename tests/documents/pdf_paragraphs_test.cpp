/*
 * Checks, on literal input, the steps that turn the raw text of PDF pages into numbered
 * paragraphs. Page text is joined into paragraphs, lines repeated at the top or bottom of pages
 * are found and removed, and what remains is numbered with any clause marker it opens with. Marker
 * parsing matters in several steps: a line with a marker starts a new paragraph, and a paragraph
 * with one is not taken for a running line. The early tests call each step alone; the
 * PdfTextOutcome tests run detection, removal and numbering together through
 * text_outcome_from_pages.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "documents/pdf/heading_marker.h"
#include "documents/pdf/page_paragraphs.h"
#include "documents/pdf/running_lines.h"
#include "documents/pdf/text_outcome.h"

namespace pelr::documents::pdf {
namespace {

using domain::documents::Paragraph;
using Texts = std::vector<std::string>;

// The cases pin where a marker may end. A lone number needs a dot or a bracket after it, so "1.
// Definitions" gives "1" but "1 Definitions" gives nothing, which keeps "2024 was a good year"
// ordinary text. An unfinished or overlong bracket is dropped and the part before it kept, as
// "(a)(b" gives "(a)", yet a letter straight after a complete marker, as in "(a)b", rejects the
// whole.
TEST(PdfHeadingMarker, Forms) {
  struct Case {
    std::string text;
    // The marker in its normal form: the closing dot goes ("12.3.4." gives "12.3.4"), a dot before
    // a bracket stays ("12.3.4.(b)"), and a run of spaces after a keyword becomes one. Nullopt
    // means the text opens with no marker.
    std::optional<std::string> marker;
  };
  for (const auto& c : std::vector<Case>{
           {"1.2 Definitions", "1.2"},
           {"1. Definitions", "1"},
           {"12.3.4.", "12.3.4"},
           {"1.2(a) the Buyer", "1.2(a)"},
           {"(iv) the Seller", "(iv)"},
           {"(a)(ii)", "(a)(ii)"},
           {"3.5% of the price", "3.5"},
           {"Schedule 1 — Definitions", "Schedule 1"},
           {"PART IV: Remedies", "PART IV"},
           {"Annexure 12.", "Annexure 12"},
           {"3.", "3"},
           {"1.(a)", "1.(a)"},
           {"1(a) text", "1(a)"},
           {"(a)(b", "(a)"},
           {"(123456) six", "(123456)"},
           {"  \u00a0 2.1 indented", "2.1"},
           {"Part did: x", "Part did"},
           {"part c – scope", "part c"},
           {"Schedule   1", "Schedule 1"},
           {"Annexure 7;", "Annexure 7"},
           {"Part 12, Remedies", "Part 12"},
           {"Schedule \u00a0 2", "Schedule 2"},
           {"Annexure XIV\u2014Forms", "Annexure XIV"},
           {"12.3.4.(b) text", "12.3.4.(b)"},
           {"(a). text", "(a)"},
           {"(a)(abcdefg) text", "(a)"},
           {"1.(abcdefg)", "1"},
           {"1..2", "1"},
           {"2024 was a good year", std::nullopt},
           {"1 Definitions", std::nullopt},
           {"1", std::nullopt},
           {"1.2Definitions", std::nullopt},
           {"1.2.3456 x", std::nullopt},
           {"Part of the Agreement", std::nullopt},
           {"Parties", std::nullopt},
           {"Part 1234", std::nullopt},
           {"(abcdefg)", std::nullopt},
           {"()", std::nullopt},
           {"(a)b", std::nullopt},
           {"1.2(a)(ii)x", std::nullopt},
           {"1.a", std::nullopt},
           {"Schedule\u00a01", std::nullopt},
           {"Part 1 of the Agreement", std::nullopt},
           {"Part\t1", std::nullopt},
           {"Schedule 1 Definitions", std::nullopt},
           {"Part IVXLCDMI", std::nullopt},
           {"Part ab", std::nullopt},
           {"...", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(parse_heading_marker(c.text), c.marker) << c.text;
  }
}

// A line break becomes one space, except after a line ending in a hyphen, where nothing is added
// and the hyphen stays. So "word", "-", "next" gives "word -next": a space before the lone hyphen,
// none after it. A line of white space alone ends a paragraph just as an empty one does.
TEST(PdfPageParagraphs, LinesBecomeParagraphs) {
  struct Case {
    std::string name;
    std::string page_text;
    Texts paragraphs;
  };
  for (const auto& c : std::vector<Case>{
           {"heading starts, blank line ends",
            "1. Introduction\nThe parties agree\nthat the term\n\n2. Term",
            {"1. Introduction The parties agree that the term", "2. Term"}},
           {"heading line splits without a blank line",
            "intro text\n1.1 First\n1.2 Second",
            {"intro text", "1.1 First", "1.2 Second"}},
           {"hyphen at a line end joins without a space", "inter-\nnational", {"inter-national"}},
           {"a lone hyphen line", "word\n-\nnext", {"word -next"}},
           {"carriage returns and trailing line feed", "a\r\nb\r\n\r\nc\n", {"a b", "c"}},
           {"white space inside collapses", "  many   spaces\there \n", {"many spaces here"}},
           {"lines of white space flush", "a\n \t \nb", {"a", "b"}},
           {"empty page", "", {}},
           {"only blank lines", "\n\n\n", {}},
       }) {
    EXPECT_EQ(page_paragraphs(c.page_text), c.paragraphs) << c.name;
  }
}

TEST(PdfRunningLines, Shapes) {
  // A whole run of digits becomes a single #, so pages 3 and 12 have the same shape and a page
  // number gaining a digit does not break the match.
  EXPECT_EQ(line_shape("Page 3 of 10"), "Page # of #");
  EXPECT_EQ(line_shape("Page 12 of 10"), "Page # of #");
  EXPECT_EQ(line_shape("  v2.10  draft "), "v#.# draft");
  // Number characters beyond ASCII count too: two Arabic-Indic digits form one run, and the Roman
  // numeral and the fraction one half each give a #.
  EXPECT_EQ(line_shape("Seite \u0663\u0664 \u2163 \u00bd"), "Seite # # #");
}

// Pages of paragraphs; each page's text list as given.
struct RunningCase {
  std::string name;
  PageParagraphs pages;
  // The running line as it reads on the first page that carries it, not its shape: "Page 1 of 3"
  // stands for "Page 2 of 3" as well.
  std::optional<std::string> header;
  std::optional<std::string> footer;
  PageParagraphs after;
};

TEST(PdfRunningLines, DetectionAndRemoval) {
  for (const auto& c : std::vector<RunningCase>{
           {"page numbers as header",
            {{"Page 1 of 3", "a"}, {"Page 2 of 3", "b"}, {"Page 3 of 3", "c"}},
            "Page 1 of 3",
            std::nullopt,
            {{"a"}, {"b"}, {"c"}}},
           {"two alike of five pages is too few",
            {{"Acme 1", "a"}, {"Acme 2", "b"}, {"x"}, {"y"}, {"z"}},
            std::nullopt,
            std::nullopt,
            {{"Acme 1", "a"}, {"Acme 2", "b"}, {"x"}, {"y"}, {"z"}}},
           {"two alike of four pages is enough",
            {{"Acme 1", "a"}, {"Acme 2", "b"}, {"x"}, {"y"}},
            "Acme 1",
            std::nullopt,
            {{"a"}, {"b"}, {"x"}, {"y"}}},
           {"empty pages count towards the page count",
            {{"Acme 1", "a"}, {"Acme 2", "b"}, {}, {}, {}},
            std::nullopt,
            std::nullopt,
            {{"Acme 1", "a"}, {"Acme 2", "b"}, {}, {}, {}}},
           {"a bare page number is no header but may be a footer",
            {{"7", "a", "7"}, {"8", "b", "8"}},
            std::nullopt,
            "7",
            {{"7", "a"}, {"8", "b"}}},
           {"a heading marker never runs",
            {{"a", "3."}, {"b", "4."}},
            std::nullopt,
            std::nullopt,
            {{"a", "3."}, {"b", "4."}}},
           {"header and footer together",
            {{"Acme Ltd", "a", "Page 1"}, {"Acme Ltd", "b", "Page 2"}},
            "Acme Ltd",
            "Page 1",
            {{"a"}, {"b"}}},
           {"a single paragraph loses the header, never the footer",
            {{"Acme Ltd", "a", "- 1 -"}, {"Acme Ltd", "b", "- 2 -"}, {"Acme Ltd"}, {"- 3 -"}},
            "Acme Ltd",
            "- 1 -",
            {{"a"}, {"b"}, {}, {"- 3 -"}}},
           {"the largest count wins, the earlier on a tie",
            {{"Draft", "a"}, {"Final", "b"}, {"Draft", "c"}, {"Final", "d"}},
            "Draft",
            std::nullopt,
            {{"a"}, {"Final", "b"}, {"c"}, {"Final", "d"}}},
           {"counting runs from each candidate to the end",
            {{"Final", "a"}, {"Draft", "b"}, {"Draft", "c"}, {"Draft", "d"}, {"Final", "e"}},
            "Draft",
            std::nullopt,
            {{"Final", "a"}, {"b"}, {"c"}, {"d"}, {"Final", "e"}}},
           {"a page of header and footer only loses both",
            {{"Acme Ltd", "a", "Page 1"}, {"Acme Ltd", "Page 2"}},
            "Acme Ltd",
            "Page 1",
            {{"a"}, {}}},
           {"footers come only from pages of two paragraphs or more",
            {{"only"}, {"a", "end"}, {"b", "end"}},
            std::nullopt,
            "end",
            {{"only"}, {"a"}, {"b"}}},
           {"a non-winning candidate still counts for a later one",
            {{"Page 1", "a"}, {"1.", "b"}, {"Page 2", "c"}, {"Page 3", "d"}},
            "Page 1",
            std::nullopt,
            {{"a"}, {"1.", "b"}, {"c"}, {"d"}}},
       }) {
    // Empty pages are included: two alike among four pages are enough, but two alike plus three
    // empty pages make two of five, too few.
    std::uint64_t page_count = c.pages.size();
    EXPECT_EQ(detect_running_line(c.pages, page_count, PageEdge::kFirst), c.header) << c.name;
    // Both edges are detected before anything is removed. A page of just "Acme Ltd" and "Page 2"
    // would have one paragraph left once its header went, and a single paragraph is not a footer
    // candidate.
    EXPECT_EQ(detect_running_line(c.pages, page_count, PageEdge::kLast), c.footer) << c.name;
    PageParagraphs pages = c.pages;
    // Removal is given the expected lines, not the detected ones, so a detection failure does not
    // also show up as a removal failure. It edits the pages in place, hence the copy.
    remove_running_lines(pages, c.header, c.footer);
    EXPECT_EQ(pages, c.after) << c.name;
  }
}

TEST(PdfTextOutcome, NumbersAcrossPagesWithClauseNumbers) {
  auto outcome = text_outcome_from_pages({{"1. Scope", "text", "(a) item"}, {}, {"2. Price"}});
  // Pages count from one and paragraphs from zero across the whole document. The empty second page
  // yields no paragraph but keeps its number, so "2. Price" is on page 3 with index 3.
  EXPECT_EQ(outcome.paragraphs, (std::vector<Paragraph>{{1, 0, "1", "1. Scope"},
                                                        {1, 1, std::nullopt, "text"},
                                                        {1, 2, "(a)", "(a) item"},
                                                        {3, 3, "2", "2. Price"}}));
  EXPECT_EQ(outcome.running_header, std::nullopt);
  EXPECT_EQ(outcome.running_footer, std::nullopt);
}

// With one page, any line would be alike on all pages, so "Acme" would otherwise be removed as its
// own header.
TEST(PdfTextOutcome, OnePageNeverHasRunningLines) {
  auto outcome = text_outcome_from_pages({{"Acme", "Acme"}});
  EXPECT_EQ(outcome.running_header, std::nullopt);
  EXPECT_EQ(outcome.paragraphs.size(), 2u);
}

TEST(PdfTextOutcome, RunningLinesAreTakenOffBeforeNumbering) {
  auto outcome = text_outcome_from_pages(
      {{"Page 1 of 3", "a"}, {"Page 2 of 3", "b"}, {"Page 3 of 3", "1.1 c", "Footer"}});
  EXPECT_EQ(outcome.running_header, "Page 1 of 3");
  // Index 0 goes to "a", not to the removed "Page 1 of 3". "Footer" stays because the last
  // paragraphs of the three pages all differ.
  EXPECT_EQ(outcome.paragraphs, (std::vector<Paragraph>{{1, 0, std::nullopt, "a"},
                                                        {2, 1, std::nullopt, "b"},
                                                        {3, 2, "1.1", "1.1 c"},
                                                        {3, 3, std::nullopt, "Footer"}}));
}

}  // namespace
}  // namespace pelr::documents::pdf
