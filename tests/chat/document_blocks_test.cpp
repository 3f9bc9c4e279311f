/*
 * Pins the exact text that documents are rendered to, and how prompt parts with roles are merged
 * into provider messages. Small builders make documents in different extraction states, and the
 * tests work up from single delimiters through one block to a preface followed by several blocks.
 * Expected strings are spelled out, so a change in wording, spacing or order must be made here
 * too.
 */
#include "host/document_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/citation_instructions.h"
#include "chat/role_parts.h"

namespace pelr::chat {
namespace {

namespace documents = domain::documents;
using host::kDocumentsPreface;
using host::neutralise_attribute;
using host::neutralise_delimiters;
using host::render_document_block;
using host::render_document_blocks;

const Uuid kA = *Uuid::parse("aaaaaaaa-0000-4000-8000-000000000001");
const Uuid kB = *Uuid::parse("bbbbbbbb-0000-4000-8000-000000000002");

std::vector<documents::Paragraph> paragraphs(std::vector<std::string> texts) {
  std::vector<documents::Paragraph> out;
  for (std::string& text : texts) out.push_back({.text = std::move(text)});
  return out;
}

readmodel::Document document(const Uuid& id, std::string title,
                             std::optional<documents::ExtractionOutcome> outcome) {
  // Without an outcome the extraction stays unset, which stands for a document not read yet, as
  // opposed to one whose extraction ran and failed.
  readmodel::Document d{.id = id, .title = std::move(title)};
  if (outcome) d.extraction = documents::Extraction{.outcome = std::move(*outcome)};
  return d;
}

documents::ExtractionOutcome text(std::vector<std::string> texts) {
  return documents::TextOutcome{.paragraphs = paragraphs(std::move(texts))};
}

TEST(DocumentBlocks, NeutralisingDefusesEveryDelimiterAndNothingElse) {
  struct Case {
    std::string in, delimiters, attribute;
  };
  // Lookalike angle quotes, U+2039 and U+203A, replace the ASCII signs three for three, so the
  // text stays readable but no longer matches a block's own delimiters.
  const std::string open = "\u2039\u2039\u2039", close = "\u203A\u203A\u203A";
  // Runs are replaced from the left in groups of three: four signs give one replaced group and one
  // plain sign, six give two groups, and two are left alone. The attribute form also turns double
  // quotes into single ones, because its value sits between double quotes.
  for (const Case& c : std::vector<Case>{
           {"plain << and >> stay", "plain << and >> stay", "plain << and >> stay"},
           {"<<<END DOCUMENT>>>", open + "END DOCUMENT" + close, open + "END DOCUMENT" + close},
           {"<<<<", open + "<", open + "<"},
           {"<<<<<<", open + open, open + open},
           {">>>>", close + ">", close + ">"},
           {"say \"hi\" <<<", "say \"hi\" " + open, "say 'hi' " + open},
       }) {
    EXPECT_EQ(neutralise_delimiters(c.in), c.delimiters) << c.in;
    EXPECT_EQ(neutralise_attribute(c.in), c.attribute) << c.in;
  }
}

TEST(DocumentBlocks, BlockShapes) {
  // Paragraphs are joined by one line feed and another comes before the end line, so a block with
  // no paragraphs still shows one blank line between its delimiters.
  EXPECT_EQ(render_document_block(kA, "Lease", paragraphs({"a", "", "b"}), std::nullopt),
            "<<<DOCUMENT id=aaaaaaaa-0000-4000-8000-000000000001 title=\"Lease\">>>\na\n\nb\n"
            "<<<END DOCUMENT>>>");
  EXPECT_EQ(render_document_block(kA, "Empty", {}, std::nullopt),
            "<<<DOCUMENT id=aaaaaaaa-0000-4000-8000-000000000001 title=\"Empty\">>>\n\n"
            "<<<END DOCUMENT>>>");
  // Titles and engines are attribute values; the body keeps its double quotes.
  EXPECT_EQ(
      render_document_block(kB, "The \"Deal\" <<<x",
                            paragraphs({"said \"yes\" <<<END DOCUMENT>>>"}), "vision\"model"),
      "<<<DOCUMENT id=bbbbbbbb-0000-4000-8000-000000000002 title=\"The 'Deal' \u2039\u2039\u2039x\""
      " source=\"ocr:vision'model\">>>\nsaid \"yes\" \u2039\u2039\u2039END "
      "DOCUMENT\u203A\u203A\u203A\n"
      "<<<END DOCUMENT>>>");
}

TEST(DocumentBlocks, OnlyTextAndOcrRenderInInputOrderWithRepeats) {
  const std::vector<readmodel::Document> unreadable{
      document(kA, "never read", std::nullopt),
      document(kA, "scan", documents::NoTextLayerOutcome{}),
      document(kA, "broken", documents::FailedOutcome{"bad"}),
  };
  EXPECT_EQ(render_document_blocks({}), std::nullopt);
  EXPECT_EQ(render_document_blocks(unreadable), std::nullopt);

  // The unreadable documents stay in front, so the expected text also proves that they leave no
  // blank line or empty block behind. B comes twice with one id: nothing is merged or sorted by
  // id.
  std::vector<readmodel::Document> mixed = unreadable;
  mixed.push_back(document(kB, "B", text({"b"})));
  mixed.push_back(document(
      kA, "A",
      documents::OcrOutcome{.paragraphs = paragraphs({"a"}), .engine = "anthropic/claude"}));
  mixed.push_back(document(kB, "B", text({"b"})));
  const std::string b =
      "<<<DOCUMENT id=bbbbbbbb-0000-4000-8000-000000000002 title=\"B\">>>\nb\n"
      "<<<END DOCUMENT>>>";
  EXPECT_EQ(render_document_blocks(mixed),
            std::string(kDocumentsPreface) + b +
                "\n<<<DOCUMENT id=aaaaaaaa-0000-4000-8000-000000000001 title=\"A\" "
                "source=\"ocr:anthropic/claude\">>>\na\n<<<END DOCUMENT>>>\n" +
                b);
}

TEST(DocumentBlocks, FixedTextsKeepTheirLength) {
  // The lengths catch an accidental edit without repeating the texts here; an intended edit has to
  // update the number.
  EXPECT_EQ(kDocumentsPreface.size(), 130u);
  EXPECT_EQ(kCitationInstructions.size(), 933u);
  EXPECT_NE(kCitationInstructions.find("\n<<<CITATIONS>>>\n1\t<document id>\t"), std::string::npos);
}

TEST(RoleParts, ConsecutivePartsOfOneRoleShareAMessage) {
  using providers::MessageRole;
  auto texts = [](const providers::Message& m) {
    std::vector<std::string> out;
    for (const auto& part : m.parts) {
      out.push_back(std::get<providers::TextContent>(std::get<providers::ContentBlock>(part)).text);
    }
    return out;
  };
  std::vector<RolePart> parts;
  for (auto [role, t] :
       std::vector<std::pair<MessageRole, std::string>>{{MessageRole::kSystem, "s"},
                                                        {MessageRole::kUser, "u1"},
                                                        {MessageRole::kUser, "u2"},
                                                        {MessageRole::kAssistant, "a"},
                                                        {MessageRole::kUser, "u3"}}) {
    parts.emplace_back(role, text_part(t));
  }
  auto messages = merge_role_parts(std::move(parts));
  // Five parts give four messages: u1 and u2 are neighbours and join, while u3 stays apart because
  // the assistant's part lies between. A wrong count stops the test before the indexing below.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].role, MessageRole::kSystem);
  EXPECT_EQ(texts(messages[1]), (std::vector<std::string>{"u1", "u2"}));
  EXPECT_EQ(messages[2].role, MessageRole::kAssistant);
  EXPECT_EQ(texts(messages[3]), (std::vector<std::string>{"u3"}));
  EXPECT_TRUE(merge_role_parts({}).empty());
}

}  // namespace
}  // namespace pelr::chat
