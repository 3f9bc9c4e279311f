// The two listings written straight from their rows (the roster, and a
// matter's documents with each stored extraction copied in unread) must be
// byte for byte the answers that decoding every row and writing it again
// gives, whatever the rows hold, and fail alike on a bad row.

#include <string>
#include <vector>

#include "base/json/codec.h"
#include "documents/document_commands/document_json.h"
#include "documents/document_commands/document_queries.h"
#include "documents/matters/matter_summaries.h"
#include "domain/documents/document_event.h"
#include "readmodel/document_queries.h"
#include "readmodel/matter_queries.h"
#include "readmodel/readmodel_test_support.h"

namespace pelr::documents::testing {
namespace {

using namespace pelr::readmodel::testing;
namespace dd = pelr::domain::documents;

// Stores rows through events and pairs each fast listing with a slow one that decodes the rows and
// writes them again. The tests compare the two as strings, so a difference in key order, escaping
// or spacing counts as a failure.
class ListAnswers : public ReadModelTest {
 protected:
  // Each document goes to matter 1. Even numbers become PDFs and odd ones .docx, whatever
  // extension the title has.
  Result<void> attach(int n, std::string title) {
    return document(
        dd::Attached{.document_id = id(n),
                     .matter_id = id(1),
                     .title = title,
                     .kind = n % 2 == 0 ? dd::DocumentKind::kPdf : dd::DocumentKind::kDocx,
                     .source_path = "room/" + title,
                     .size_bytes = 1000u * static_cast<unsigned>(n),
                     .attached_at = at("2025-03-01T09:15:00.000001Z")});
  }

  // One jurisdiction is fixed to India; the list passed in is what the tests vary, and it may be
  // empty or hold duplicates.
  Result<void> create(int n, std::string title, std::vector<d::matters::Jurisdiction> where) {
    return matter(id(n), d::matters::MatterCreated{id(n), "MAT-2025-" + std::to_string(n),
                                                   std::move(title), "Client " + std::to_string(n),
                                                   d::matters::Jurisdiction::kIndia,
                                                   std::move(where), at("2025-03-01T09:00:00Z")});
  }

  // The roster as every matter was decoded whole, counted and written again.
  std::string roster_decoded_and_written() {
    auto matters = readmodel::list_matters(*pool_);
    // EXPECT is used because a failing ASSERT returns without a value, which does not compile in a
    // function returning a string.
    EXPECT_TRUE(matters) << error_of(matters);
    std::vector<MatterSummary> summaries;
    // The conditional yields a temporary that lives as long as the loop, so its elements can be
    // moved from. A failed query gives an empty list instead of a dereferenced error.
    for (readmodel::Matter& m : matters ? *matters : std::vector<readmodel::Matter>{}) {
      // The count must be taken before m is moved into the summary. It searches by the decoded id
      // written out again, not by the spelling stored in the matter's row.
      const std::string count =
          value("SELECT COUNT(*) FROM documents WHERE matter_id = '" + m.id.to_string() + "'");
      summaries.push_back({std::move(m), static_cast<std::uint32_t>(std::stoul(count)), 0});
    }
    return json::write(summaries);
  }

  // The documents as they were decoded whole and written again.
  std::string decoded_and_written() {
    auto documents = readmodel::list_documents_by_matter(*pool_, id(1));
    EXPECT_TRUE(documents) << error_of(documents);
    // An empty string is not a JSON answer, so a failed decode cannot pass as a match.
    return documents ? json::write(*documents) : "";
  }
};

// Puts two paragraphs on a page: indexes 0 and 1 fall on page 1, index 2 on page 2.
dd::Paragraph paragraph(std::uint32_t index, std::string text,
                        std::optional<std::string> clause = std::nullopt) {
  return {.page = index / 2 + 1,
          .index = index,
          .clause_number = std::move(clause),
          .text = std::move(text)};
}

TEST_F(ListAnswers, SameBytesAsDecodingEveryExtraction) {
  const UtcTime read_at = at("2025-03-01T10:00:00.123456Z");
  // Covers text, OCR, a missing text layer and failure, with optional fields both set and absent.
  // The strings hold what JSON writers may treat differently: quotes, backslash, slash, control
  // characters and non-ASCII letters.
  const std::vector<dd::Extraction> extractions{
      {.page_count = 3,
       .outcome = dd::TextOutcome{.paragraphs = {paragraph(0, "1.1 The Lessee shall pay", "1.1"),
                                                 paragraph(1, "quotes \" and \\ and /"),
                                                 paragraph(2, "tab\there\nline\x01\x1f\x7f")},
                                  .running_header = "Lease — “draft”",
                                  .running_footer = std::nullopt},
       .extracted_at = read_at},
      {.page_count = 0,
       .outcome = dd::TextOutcome{.paragraphs = {paragraph(0, "Überschrift 第一条 €")},
                                  .running_header = std::nullopt,
                                  .running_footer = "Page"},
       .extracted_at = read_at},
      // Broken UTF-8 is stored already mended, as every later write mends it.
      {.page_count = 1,
       .outcome = dd::OcrOutcome{.paragraphs = {paragraph(0, "scan\xff\xfe text")},
                                 .engine = "anthropic/claude",
                                 .mean_confidence = 87},
       .extracted_at = read_at},
      {.page_count = 1,
       .outcome = dd::OcrOutcome{.paragraphs = {}, .engine = "openai/x", .mean_confidence = {}},
       .extracted_at = read_at},
      {.page_count = 4, .outcome = dd::NoTextLayerOutcome{}, .extracted_at = read_at},
      {.page_count = 0,
       .outcome = dd::FailedOutcome{.reason = "not a readable .docx: \"bad\" zip"},
       .extracted_at = read_at},
  };
  ASSERT_APPLIED(create(1, "Room", {d::matters::Jurisdiction::kIndia}));
  // A matter without documents gives an empty array, not an error.
  EXPECT_EQ(*list_documents_json(*pool_, id(1)), "[]");

  // One document without an extraction at each end and one in the middle.
  int n = 10;
  // Document 10 has no extraction, 11 and 12 have one, 13 has none, 14 to 17 have one and 18 has
  // none. This checks how rows are joined where there is no stored extraction to copy.
  ASSERT_APPLIED(attach(n++, "unread first.pdf"));
  for (const dd::Extraction& extraction : extractions) {
    ASSERT_APPLIED(attach(n, "doc \"" + std::to_string(n) + "\".pdf"));
    ASSERT_APPLIED(document(dd::Extracted{id(n), extraction, {}}));
    ++n;
    // The counter reaches 13 after the second extraction, so this document lands between read ones
    // and the next extraction goes to 14.
    if (n == 13) ASSERT_APPLIED(attach(n++, "unread middle.docx"));
  }
  ASSERT_APPLIED(attach(n++, "unread last.docx"));

  auto answer = list_documents_json(*pool_, id(1));
  ASSERT_TRUE(answer) << error_of(answer);
  EXPECT_EQ(*answer, decoded_and_written());
  // The comparison above would pass if both sides dropped the header, so its presence is checked
  // as well, with its non-ASCII characters unescaped.
  EXPECT_NE(answer->find(R"("runningHeader":"Lease — “draft”")"), std::string::npos);
}

TEST_F(ListAnswers, ABadRowFailsTheListAsBefore) {
  ASSERT_APPLIED(attach(2, "a.pdf"));
  // Written by SQL because the event takes a parsed time and could not carry this value.
  exec("UPDATE documents SET attached_at = 'yesterday'");
  auto answer = list_documents_json(*pool_, id(1));
  ASSERT_FALSE(answer);
  auto decoded = readmodel::list_documents_by_matter(*pool_, id(1));
  ASSERT_FALSE(decoded);
  // The messages must match as well, so a caller sees the same error whichever way the list is
  // made.
  EXPECT_EQ(answer.error().message(), decoded.error().message());
}

TEST_F(ListAnswers, RosterSameBytesAsDecodingEveryMatter) {
  using J = d::matters::Jurisdiction;
  EXPECT_EQ(*list_matter_summaries_json(*pool_), "[]");
  ASSERT_APPLIED(create(1, "Acquisition of \"Northwind\" \\ tranche\t1", {J::kIndia}));
  // India appears twice here and the next matter has no jurisdictions, so duplicates and an empty
  // list are both compared.
  ASSERT_APPLIED(create(2, "Übernahme — 第二", {J::kEnglandAndWales, J::kIndia, J::kIndia}));
  ASSERT_APPLIED(create(3, "Closed one", {}));
  ASSERT_APPLIED(create(4, "Trusted", {J::kSingapore}));
  ASSERT_APPLIED(matter(id(3), d::matters::Closed{at("2025-03-04T10:00:00.5Z")}));
  ASSERT_APPLIED(matter(id(4), d::matters::DirectoryTrusted{"/data/rooms/“A”", {}}));
  // All three documents go to matter 1, so its count is 3 while the other matters have 0.
  for (int n : {10, 11, 12}) ASSERT_APPLIED(attach(n, "doc.pdf"));
  // Rows in forms the read model does not write itself still read the same.
  ASSERT_APPLIED(create(5, "Braced id", {J::kIndia}));
  ASSERT_APPLIED(create(6, "Spaced JSON and another offset", {J::kIndia}));
  ASSERT_APPLIED(create(7, "Upper-case id", {J::kIndia}));
  exec("UPDATE matters SET id = '{' || id || '}' WHERE title = 'Braced id'");
  // The time 14:30:00.25+05:30 is 09:00:00.25 in UTC, and the JSON has extra spaces, so copying
  // these columns as they stand would not give the bytes the decoding path writes.
  exec(
      "UPDATE matters SET jurisdictions = ' [ \"IN\" , \"SG\" ] ', status = ' \"closed\"', "
      "opened_on = '2025-03-01T14:30:00.25+05:30' WHERE title LIKE 'Spaced%'");
  exec("UPDATE matters SET id = upper(id) WHERE title = 'Upper-case id'");

  auto answer = list_matter_summaries_json(*pool_);
  ASSERT_TRUE(answer) << error_of(answer);
  EXPECT_EQ(*answer, roster_decoded_and_written());
  EXPECT_NE(answer->find(R"("documentCount":3)"), std::string::npos) << *answer;
  EXPECT_NE(answer->find(R"("trustedRoot":"/data/rooms/“A”")"), std::string::npos) << *answer;
}

TEST_F(ListAnswers, RosterBadRowFailsAsTheDecoderDoes) {
  // Each string is an SQL assignment to one column. The literal x'41' is a blob holding the letter
  // A, so those rows fail on the type of the value and not on its content.
  for (const char* broken : {"status = '\"nonsense\"'", "opened_on = 'soon'", "id = 'x'",
                             "title = x'41'", "trusted_root = x'41'"}) {
    SCOPED_TRACE(broken);
    // Each round creates matters 1 and 2 again, so the rows of the round before must go first.
    exec("DELETE FROM matters");
    ASSERT_APPLIED(create(1, "One", {d::matters::Jurisdiction::kIndia}));
    ASSERT_APPLIED(create(2, "Two", {d::matters::Jurisdiction::kIndia}));
    // Only the second matter is damaged: one bad row must fail the whole roster rather than be
    // left out of it.
    exec(std::string("UPDATE matters SET ") + broken + " WHERE title = 'Two'");
    auto answer = list_matter_summaries_json(*pool_);
    auto decoded = readmodel::list_matters(*pool_);
    ASSERT_FALSE(answer);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(answer.error().message(), decoded.error().message());
  }
}

}  // namespace
}  // namespace pelr::documents::testing
