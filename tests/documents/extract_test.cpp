#include "documents/extract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "outcome_printer.h"
#include "zip_builder.h"

namespace pelr::documents {
namespace {

using domain::documents::DocumentKind;
using domain::documents::Extraction;
using domain::documents::FailedOutcome;
using domain::documents::NoTextLayerOutcome;
using domain::documents::TextOutcome;

const UtcTime kAt = UtcTime::from_unix(1'700'000'000, 250'000'000);

// A DOCX of one paragraph, padded with a stored entry to exactly `size` bytes.
std::string docx_of_size(std::size_t size) {
  auto build = [](std::size_t pad) {
    return testing::build_zip(
        {{"word/document.xml",
          "<w:document><w:body><w:p><w:t>Padded</w:t></w:p></w:body></w:document>"},
         {.name = "pad", .content = std::string(pad, '.'), .method = 0}});
  };
  std::size_t overhead = build(0).size();
  return build(size - overhead);
}

TEST(ExtractDocumentText, SizeLimit) {
  std::string exact = docx_of_size(kMaxDocumentBytes);
  ASSERT_EQ(exact.size(), 67'108'864u);
  // One byte more: the same archive with a one-byte archive comment.
  std::string over = exact;
  over[over.size() - 2] = 1;
  over += '!';

  Extraction parsed = extract_document_text(std::move(exact), DocumentKind::kDocx, kAt);
  EXPECT_EQ(parsed.outcome,
            domain::documents::ExtractionOutcome(TextOutcome{{{0, 0, std::nullopt, "Padded"}}}));
  Extraction refused = extract_document_text(std::move(over), DocumentKind::kDocx, kAt);
  EXPECT_EQ(
      refused,
      (Extraction{0, FailedOutcome{"too large to process (65 MB); the limit is 64 MB"}, kAt}));
  EXPECT_EQ(too_large_reason(100'000'000), "too large to process (96 MB); the limit is 64 MB");
}

TEST(ExtractDocumentText, ByKind) {
  struct Case {
    std::string name;
    std::string bytes;
    DocumentKind kind;
    std::uint32_t page_count;
    std::string outcome;  // "text:<paragraph count>", "noTextLayer" or the failed reason
  };
  for (const auto& c : std::vector<Case>{
           {"docx", testing::fixture("lists.docx"), DocumentKind::kDocx, 0, "text:12"},
           {"pdf", testing::fixture("contract.pdf"), DocumentKind::kPdf, 3, "text:9"},
           {"scan", testing::fixture("scan.pdf"), DocumentKind::kPdf, 1, "noTextLayer"},
           {"encrypted pdf", testing::fixture("encrypted.pdf"), DocumentKind::kPdf, 1,
            "this PDF is password-protected; Pellarion cannot read its text"},
           {"docx under a .pdf name", testing::fixture("lists.docx"), DocumentKind::kPdf, 0,
            "this PDF could not be read: no objects found"},
           {"pdf under a .docx name", testing::fixture("memo.pdf"), DocumentKind::kDocx, 0,
            "not a readable .docx: the file is not a valid zip archive (Could not find EOCD)"},
       }) {
    Extraction extraction = extract_document_text(c.bytes, c.kind, kAt);
    EXPECT_EQ(extraction.page_count, c.page_count) << c.name;
    EXPECT_EQ(extraction.extracted_at, kAt) << c.name;
    std::string outcome;
    if (const auto* text = std::get_if<TextOutcome>(&extraction.outcome)) {
      outcome = "text:" + std::to_string(text->paragraphs.size());
      if (c.kind == DocumentKind::kDocx) {
        EXPECT_FALSE(text->running_header || text->running_footer) << c.name;
      }
    } else if (std::holds_alternative<NoTextLayerOutcome>(extraction.outcome)) {
      outcome = "noTextLayer";
    } else if (const auto* failed = std::get_if<FailedOutcome>(&extraction.outcome)) {
      outcome = failed->reason;
    }
    EXPECT_EQ(outcome, c.outcome) << c.name;
  }
}

}  // namespace
}  // namespace pelr::documents
