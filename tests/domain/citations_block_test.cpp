/*
 * Pins how a model's reply is cut into a readable body and a citation block, and how the block's
 * lines turn into CitationRef values. split_citation_block is run on whole replies,
 * parse_citation_lines on bare block text. A line holds a number, a document id and a quote,
 * parted by TABs. A field that can't be read does not cost the line: the number falls back to the
 * line's place among the non-blank lines, the id and quote to absent. The tables compare whole
 * values built by cite().
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "domain/citations/citation_block.h"

namespace pelr::domain::citations {
namespace {

constexpr std::string_view kId = "67e55044-10b1-426f-9247-bb680e5fe0c8";

// Dereferences the parse result unchecked, so kId has to stay a well-formed UUID.
Uuid id() {
  return *Uuid::parse(kId);
}

// Derives the label from the number, so comparing against cite(7) also demands the label "[7]".
CitationRef cite(std::uint32_t number, std::optional<Uuid> document = std::nullopt,
                 std::optional<std::string> span = std::nullopt) {
  return {number, fmt::format("[{}]", number), document, std::move(span)};
}

TEST(CitationsBlock, SplitsBodyFromBlock) {
  struct Case {
    std::string name;
    std::string reply;
    SplitReply expected;
  };
  const std::string line = "1\t" + std::string(kId) + "\tthe quote";
  // In the row with two opening markers, the text right after the first marker is already a block
  // line. The second marker is then an ordinary line without a number; being the second non-blank
  // one, it becomes cite(2).
  const std::vector<Case> cases{
      {"no marker: trailing blanks go, leading stay",
       "  The answer.\u00a0 \n\n",
       {"  The answer.", {}}},
      {"no marker, empty reply", "", {"", {}}},
      {"block closed",
       "Body text [1].\n\n<<<CITATIONS>>>\n" + line + "\n<<<END CITATIONS>>>",
       {"Body text [1].", {cite(1, id(), "the quote")}}},
      {"no closing marker runs to the end",
       "Body\n<<<CITATIONS>>>\n" + line + "\n2\t\tsecond quote\n",
       {"Body", {cite(1, id(), "the quote"), cite(2, std::nullopt, "second quote")}}},
      {"text after the closing marker is dropped",
       "Body\n<<<CITATIONS>>>\n" + line + "\n<<<END CITATIONS>>>\nPS: 9\tx\ty\n",
       {"Body", {cite(1, id(), "the quote")}}},
      {"only the first opening marker opens",
       "Body <<<CITATIONS>>>1\t\ta\n<<<CITATIONS>>>\n<<<END CITATIONS>>>",
       {"Body", {cite(1, std::nullopt, "a"), cite(2)}}},
      {"closing marker before the opening one is body",
       "A <<<END CITATIONS>>> B<<<CITATIONS>>>",
       {"A <<<END CITATIONS>>> B", {}}},
      {"empty block", "Body<<<CITATIONS>>><<<END CITATIONS>>>", {"Body", {}}},
      {"blank block", "Body<<<CITATIONS>>>\n \r\n\t\n<<<END CITATIONS>>>", {"Body", {}}},
      {"markers are case-sensitive",
       "Body <<<citations>>>\n1\t\tx",
       {"Body <<<citations>>>\n1\t\tx", {}}},
      {"block at the very start", "<<<CITATIONS>>>\n5", {"", {cite(5)}}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_citation_block(c.reply), c.expected) << c.name;
}

TEST(CitationsBlock, ThreeLineBlockGivesTwoCitationsNumberedTwo) {
  // The first line carries its own number 2. The empty line is skipped, so the prose is non-blank
  // line two and also gets 2; repeated numbers are not merged or renumbered.
  const auto citations = parse_citation_lines(
      "2\t" + std::string(kId) + "\tThe tenant shall pay\n\nThe model wrote some prose here.");
  EXPECT_EQ(citations, (std::vector<CitationRef>{cite(2, id(), "The tenant shall pay"), cite(2)}));
}

TEST(CitationsBlock, NumberField) {
  struct Case {
    std::string field;
    std::uint32_t number;
  };
  // Each is the third non-blank line, so a refused number reads as 3.
  for (const auto& c : std::vector<Case>{{"+7", 7},
                                         {"007", 7},
                                         {" 7 ", 7},
                                         {"\u00a07\u3000", 7},
                                         {"0", 0},
                                         {"4294967295", 4294967295u},
                                         {"+0004294967295", 4294967295u},
                                         {"4294967296", 3},
                                         {"99999999999999999999", 3},
                                         {"-1", 3},
                                         {"-0", 3},
                                         {"+", 3},
                                         {"-", 3},
                                         {"++7", 3},
                                         {"7a", 3},
                                         {"0x7", 3},
                                         {"7 8", 3},
                                         {"\uff17", 3},  // a full-width digit is no ASCII digit
                                         {"[7]", 3},
                                         {"", 3}}) {
    // The blank line makes the tested field the fourth raw line but the third counted one, so a
    // fallback of 3 also proves that blanks are skipped. 4294967295 is the largest 32-bit unsigned
    // value; one more is refused instead of wrapping to 0. With an empty field the leading TABs
    // are trimmed and "q" is taken for the number.
    const auto citations = parse_citation_lines("1\n\n2\n" + c.field + "\t\tq");
    ASSERT_EQ(citations.size(), 3u) << c.field;
    EXPECT_EQ(citations[2].number, c.number) << c.field;
    EXPECT_EQ(citations[2].label, fmt::format("[{}]", c.number)) << c.field;
  }
}

TEST(CitationsBlock, DocumentIdField) {
  struct Case {
    std::string field;
    std::optional<Uuid> id;
  };
  // Case, hyphens, braces, the urn prefix and outer blanks don't change the id. One digit too few
  // or one character too many leaves it absent, while the number and quote of the same line
  // survive.
  for (const auto& c : std::vector<Case>{
           {std::string(kId), id()},
           {"67E55044-10B1-426F-9247-BB680E5FE0C8", id()},
           {"67e5504410b1426f9247bb680e5fe0c8", id()},
           {"{67e55044-10b1-426f-9247-bb680e5fe0c8}", id()},
           {"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8", id()},
           {"  67e55044-10b1-426f-9247-bb680e5fe0c8 ", id()},
           {"doc-1", std::nullopt},
           {"67e55044-10b1-426f-9247-bb680e5fe0c", std::nullopt},
           {"67e55044-10b1-426f-9247-bb680e5fe0c8x", std::nullopt},
           {"", std::nullopt},
       }) {
    // The number is 4 on a one-line block, so a fallback to the position, 1, would be noticed.
    const auto citations = parse_citation_lines("4\t" + c.field + "\tquote");
    ASSERT_EQ(citations.size(), 1u) << c.field;
    EXPECT_EQ(citations[0], cite(4, c.id, "quote")) << c.field;
  }
}

TEST(CitationsBlock, LineShapes) {
  struct Case {
    std::string name;
    std::string block;
    std::vector<CitationRef> expected;
  };
  const std::string doc(kId);
  // The first two TABs separate fields; later ones belong to the quote, whose ends are trimmed.
  // The CR of a CRLF goes with that trimming, whereas a lone CR or U+2028 inside a quote stays and
  // starts no new line.
  const std::vector<Case> cases{
      {"CRLF reads like LF",
       "1\t" + doc + "\tfirst\r\n\r\n2\t" + doc + "\tsecond\r\n",
       {cite(1, id(), "first"), cite(2, id(), "second")}},
      {"leading TABs are trimmed, so the quote is the number field", "\t\tquoted words", {cite(1)}},
      {"a quote keeps its inner TABs",
       "3\t" + doc + "\t col A\tcol B \t",
       {cite(3, id(), "col A\tcol B")}},
      {"a blank quote is absent", "3\t" + doc + "\t \u00a0", {cite(3, id())}},
      {"number only", "8", {cite(8)}},
      {"number and id only", "8\t" + doc, {cite(8, id())}},
      {"same number twice gives two citations",
       "1\t\ta\n1\t\tb",
       {cite(1, std::nullopt, "a"), cite(1, std::nullopt, "b")}},
      {"position counts non-blank lines only", "\n\nx\n \nprose\n\n", {cite(1), cite(2)}},
      {"lines split at LF only", "1\t\ta\u2028b\rc", {cite(1, std::nullopt, "a\u2028b\rc")}},
      {"empty block", "", {}},
      {"blank block", "\n\r\n \t \n\u3000", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_citation_lines(c.block), c.expected) << c.name;
}

}  // namespace
}  // namespace pelr::domain::citations
