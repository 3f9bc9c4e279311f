// Document events and the one JSON form of `Extraction`.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "domain/documents/document_event.h"
#include "domain/documents/extraction_json.h"
#include "domain/event_test_support.h"

namespace pelr::domain::documents {
namespace {

using testing::at;
using testing::error_of;
using testing::id;
using ::testing::StartsWith;

using Codec = DocumentEventCodec;

// A bare key and value with no braces or commas, so each test splices it in and supplies the
// punctuation around it. The id is the one the expected events get from id(2). Its length matters
// too: the 52 characters here plus two braces give the column 54 expected for a missing tag.
const std::string kDoc = R"("document_id":"00000000-0000-4000-8000-000000000002")";

// Builds the record nested inside an Extracted event. Its time, 09:15:00.500, differs from the
// 09:16:00 that extracted() gives the event itself, so a codec that swapped the two times would
// fail the golden comparison.
Extraction with(ExtractionOutcome outcome, std::uint32_t pages = 2) {
  return {.page_count = pages,
          .outcome = std::move(outcome),
          .extracted_at = at("2025-03-01T09:15:00.500Z")};
}

// The JSON counterpart of extracted(). The outcome is pasted in verbatim, so callers can pass
// malformed or array-shaped JSON as well as valid objects. The spelling changes with the level:
// the record uses `extractedAt`, while the event around it uses `extracted_at`.
std::string extracted_text(std::string_view outcome, int pages = 2) {
  return R"({"type":"extracted",)" + kDoc + R"(,"extraction":{"pageCount":)" +
         std::to_string(pages) + R"(,"outcome":)" + std::string(outcome) +
         R"(,"extractedAt":"2025-03-01T09:15:00.500Z"},"extracted_at":"2025-03-01T09:16:00Z"})";
}

// Must stay in step with extracted_text(): the same document id, the same two times and the same
// default of 2 pages. A change to one without the other breaks every golden row built from the
// pair.
Extracted extracted(ExtractionOutcome outcome, std::uint32_t pages = 2) {
  return {id(2), with(std::move(outcome), pages), at("2025-03-01T09:16:00Z")};
}

// Without a clause number the paragraph is written with no `clauseNumber` key at all, rather than
// with a null. The next constant covers the form where the key is present.
const Paragraph kPlain{.page = 1, .index = 0, .clause_number = std::nullopt, .text = "Recitals"};
const Paragraph kNumbered{.page = 2, .index = 1, .clause_number = "1.1", .text = "The Seller"};

// Pins the stored text of each event kind and each outcome, key order included. Absent optional
// values leave their keys out, but an empty paragraph list is still written as `[]`. The
// footer-only row shows that header and footer are left out independently.
TEST(DocumentEvents, EveryVariantAndOutcomeHasItsGoldenText) {
  struct Case {
    DocumentEvent event;
    std::string text;
  };
  // The temporary vector lives until the loop ends, so binding each case by reference is fine. The
  // confidence of 255 is the largest value its eight-bit type holds, and the failed outcome is
  // paired with 0 pages to show that a zero count is still written.
  for (const Case& c : std::vector<Case>{
           {Attached{id(2), id(1), "SPA draft", DocumentKind::kDocx, "drafts/SPA v2.docx", 52431,
                     at("2025-03-01T09:14:00Z")},
            R"({"type":"attached",)" + kDoc +
                R"(,"matter_id":"00000000-0000-4000-8000-000000000001","title":"SPA draft",)"
                R"("kind":"docx","source_path":"drafts/SPA v2.docx","size_bytes":52431,)"
                R"("attached_at":"2025-03-01T09:14:00Z"})"},
           {Detached{id(2), at("2025-03-02T00:00:00Z")},
            R"({"type":"detached",)" + kDoc + R"(,"detached_at":"2025-03-02T00:00:00Z"})"},
           {extracted(TextOutcome{{kPlain, kNumbered}, std::nullopt, std::nullopt}),
            extracted_text(R"({"type":"text","paragraphs":[{"page":1,"index":0,"text":"Recitals"},)"
                           R"({"page":2,"index":1,"clauseNumber":"1.1","text":"The Seller"}]})")},
           {extracted(TextOutcome{{}, "CONFIDENTIAL", "Page"}),
            extracted_text(R"({"type":"text","paragraphs":[],"runningHeader":"CONFIDENTIAL",)"
                           R"("runningFooter":"Page"})")},
           {extracted(TextOutcome{{}, std::nullopt, "Page"}),
            extracted_text(R"({"type":"text","paragraphs":[],"runningFooter":"Page"})")},
           {extracted(OcrOutcome{{kPlain}, "anthropic/claude", std::nullopt}),
            extracted_text(R"({"type":"ocr","paragraphs":[{"page":1,"index":0,"text":"Recitals"}],)"
                           R"("engine":"anthropic/claude"})")},
           {extracted(OcrOutcome{{}, "openai/gpt", std::uint8_t{255}}),
            extracted_text(
                R"({"type":"ocr","paragraphs":[],"engine":"openai/gpt","meanConfidence":255})")},
           {extracted(NoTextLayerOutcome{}, 4), extracted_text(R"({"type":"noTextLayer"})", 4)},
           {extracted(FailedOutcome{"The file could not be read."}, 0),
            extracted_text(R"({"type":"failed","reason":"The file could not be read."})", 0)},
       }) {
    testing::expect_golden<Codec>(c.event, c.text);
  }
}

// The size is inserted as raw JSON, not as a number, which lets callers try a negative, a
// fraction, a value too large for 64 bits or a quoted string.
std::string attached_with_size(std::string_view size) {
  return R"({"type":"attached",)" + kDoc +
         R"(,"matter_id":"00000000-0000-4000-8000-000000000001","title":"T","kind":"pdf",)"
         R"("source_path":"a.pdf","size_bytes":)" +
         std::string(size) + R"(,"attached_at":"2025-03-01T09:14:00Z"})";
}

// Sizes must survive over the full 64-bit range without passing through a double, which could not
// hold 18446744073709551615 exactly.
TEST(DocumentEvents, SizesCoverTheWholeUnsignedRange) {
  for (const std::string size : {"0", "18446744073709551615"}) {
    testing::expect_rewritten<Codec>(attached_with_size(size), attached_with_size(size));
  }
  // The rewrite check above compares only text, so this one looks at the value in memory and
  // confirms that it is the largest unsigned 64-bit number.
  auto largest = Codec::read(attached_with_size("18446744073709551615"));
  ASSERT_TRUE(largest);
  EXPECT_EQ(std::get<Attached>(*largest).size_bytes, std::numeric_limits<std::uint64_t>::max());
  // A negative whole number is an integer with an unacceptable value, hence `invalid value`. The
  // fractional cases below are refused for their type instead.
  EXPECT_EQ(error_of(Codec::read(attached_with_size("-1"))),
            "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(error_of(Codec::read(attached_with_size("1.5"))),
            "invalid type: floating point `1.5`, expected u64");
  // A decimal point alone makes the number a floating one, so 5.0 is refused even though it equals
  // a whole number.
  EXPECT_EQ(error_of(Codec::read(attached_with_size("5.0"))),
            "invalid type: floating point `5.0`, expected u64");
  // One above the 64-bit maximum no longer fits an integer and is reported as floating point. Only
  // the start of the message is checked, which leaves the printed form of the number open.
  EXPECT_THAT(error_of(Codec::read(attached_with_size("18446744073709551616"))),
              StartsWith("invalid type: floating point"));
  EXPECT_EQ(error_of(Codec::read(attached_with_size(R"("12")"))),
            "invalid type: string \"12\", expected u64");
}

// Kind names are case-sensitive when read, and the two free functions must agree with the spelling
// the codec uses.
TEST(DocumentEvents, KindsAreExact) {
  std::string text = attached_with_size("1");
  // The search includes the quotes, so it finds the kind and not the end of `a.pdf`. The 5 is the
  // length of `"pdf"` with both quotes; the replacement has the same length.
  text.replace(text.find(R"("pdf")"), 5, R"("PDF")");
  EXPECT_EQ(error_of(Codec::read(text)), "unknown variant `PDF`, expected `pdf` or `docx`");
  EXPECT_EQ(document_kind_as_str(DocumentKind::kPdf), "pdf");
  EXPECT_EQ(*parse_document_kind("docx"), DocumentKind::kDocx);
}

// Each outcome is wrapped by extracted_text() before reading, and a successful result is compared
// with the rewritten outcome in the same wrapper. The messages are matched whole and end without a
// line or column, unlike the errors for the event's own tag.
TEST(DocumentEvents, OutcomesReadByTheirRules) {
  struct Case {
    std::string outcome;
    std::string rewritten;  // empty: the read fails with `error`
    std::string error;
  };
  // Numeric tags depend on the variant order: 0 is text, 2 is noTextLayer and 3 is failed, so
  // reordering the variants would change what such input means. In the array form the tag is not
  // counted: `["ocr",[],"e"]` has three elements but is reported as length 2. Optional fields
  // cannot be dropped there either; a paragraph array needs all four places, with null for a
  // missing clause number.
  for (const Case& c : std::vector<Case>{
           // Extra keys are skipped; optional ones may be null.
           {R"({"type":"noTextLayer","paragraphs":[]})", R"({"type":"noTextLayer"})", ""},
           {R"({"type":"text","paragraphs":[],"runningHeader":null})",
            R"({"type":"text","paragraphs":[]})", ""},
           {R"({"paragraphs":[{"text":"x","index":3,"page":1,"clauseNumber":null,"y":1}],)"
            R"("type":"text","z":{}})",
            R"({"type":"text","paragraphs":[{"page":1,"index":3,"text":"x"}]})", ""},
           // The outcome's tag may be the variant's index.
           {R"({"type":3,"reason":"r"})", R"({"type":"failed","reason":"r"})", ""},
           {R"({"type":0,"paragraphs":[]})", R"({"type":"text","paragraphs":[]})", ""},
           {R"({"type":2})", R"({"type":"noTextLayer"})", ""},
           {R"({"type":4})", "", "invalid value: integer `4`, expected variant index 0 <= i < 4"},
           {R"({"type":-1})", "", "invalid type: integer `-1`, expected variant identifier"},
           {R"({"type":"Text","paragraphs":[]})", "",
            "unknown variant `Text`, expected one of `text`, `ocr`, `noTextLayer`, `failed`"},
           {R"({"paragraphs":[]})", "", "missing field `type`"},
           {R"({"type":"text"})", "", "missing field `paragraphs`"},
           {R"({"type":"failed"})", "", "missing field `reason`"},
           {R"({"type":"ocr","paragraphs":[]})", "", "missing field `engine`"},
           {R"({"type":"text","type":"text","paragraphs":[]})", "", "duplicate field `type`"},
           {R"({"type":"ocr","paragraphs":[],"engine":"e","meanConfidence":0})",
            R"({"type":"ocr","paragraphs":[],"engine":"e","meanConfidence":0})", ""},
           {R"({"type":"ocr","paragraphs":[],"engine":"e","meanConfidence":256})", "",
            "invalid value: integer `256`, expected u8"},
           {R"({"type":"ocr","paragraphs":[],"engine":"e","meanConfidence":-1})", "",
            "invalid value: integer `-1`, expected u8"},
           {R"("text")", "",
            "invalid type: string \"text\", expected internally tagged enum ExtractionOutcome"},
           {R"({"type":"text","paragraphs":{}})", "", "invalid type: map, expected a sequence"},
           {R"({"type":"text","paragraphs":[{"page":1,"index":0}]})", "", "missing field `text`"},
           {R"({"type":"text","paragraphs":[{"page":4294967296,"index":0,"text":"x"}]})", "",
            "invalid value: integer `4294967296`, expected u32"},
           {R"({"type":"text","paragraphs":[7]})", "",
            "invalid type: integer `7`, expected struct Paragraph"},
           // The array forms.
           {R"(["text",[[1,0,null,"x"]],"H",null])",
            R"({"type":"text","paragraphs":[{"page":1,"index":0,"text":"x"}],"runningHeader":"H"})",
            ""},
           {R"(["ocr",[],"e",9])",
            R"({"type":"ocr","paragraphs":[],"engine":"e","meanConfidence":9})", ""},
           {R"(["failed","r"])", R"({"type":"failed","reason":"r"})", ""},
           {R"(["noTextLayer"])", R"({"type":"noTextLayer"})", ""},
           {R"(["noTextLayer",1])", "", "invalid length 1, expected 0 elements in sequence"},
           {R"(["failed"])", "",
            "invalid length 0, expected struct variant ExtractionOutcome::Failed with 1 element"},
           {R"(["text",[]])", "",
            "invalid length 1, expected struct variant ExtractionOutcome::Text with 3 elements"},
           {R"(["ocr",[],"e"])", "",
            "invalid length 2, expected struct variant ExtractionOutcome::Ocr with 3 elements"},
           {R"({"type":"text","paragraphs":[[1,0,"x"]]})", "",
            "invalid length 3, expected struct Paragraph with 4 elements"},
       }) {
    // Default pages are used for both the input and the expected text, so only the outcome can
    // make them differ.
    auto read = Codec::read(extracted_text(c.outcome));
    if (c.rewritten.empty()) {
      EXPECT_EQ(error_of(read), c.error) << c.outcome;
    } else {
      // Stops the test on a failed read, since the next line dereferences the result. The streamed
      // message is evaluated only when the assertion fails, so error() is not called on a
      // successful read.
      ASSERT_TRUE(read) << read.error().message() << "\n  in " << c.outcome;
      EXPECT_EQ(Codec::write(*read), extracted_text(c.rewritten)) << c.outcome;
    }
  }
}

// Unlike the outcome's tag, the event's tag may not be a variant index. These errors carry a
// place: in `{"type":2` the digit is the ninth character, which gives column 9.
TEST(DocumentEvents, TheEventTagMustBeAString) {
  EXPECT_EQ(error_of(Codec::read(R"({"type":2,)" + kDoc + "}")),
            "invalid type: integer `2`, expected variant identifier at line 1 column 9");
  // The quoted word starts at column 9 and is nine characters long, so the reported place, column
  // 17, is its closing quote.
  EXPECT_EQ(error_of(Codec::read(R"({"type":"attachd"})")),
            "unknown variant `attachd`, expected one of `attached`, `detached`, `extracted` at "
            "line 1 column 17");
  EXPECT_EQ(error_of(Codec::read("{" + kDoc + "}")), "missing field `type` at line 1 column 54");
  // The tag may follow the fields when read, but writing puts it first again.
  testing::expect_rewritten<Codec>(
      "{" + kDoc + R"(,"type":"detached","detached_at":"2025-03-02T00:00:00Z"})",
      R"({"type":"detached",)" + kDoc + R"(,"detached_at":"2025-03-02T00:00:00Z"})");
}

// Covers the layer between event and outcome. When several fields are missing, the first in the
// record's order is named: with only `outcome` given, `pageCount` is reported rather than
// `extractedAt`. A bad or repeated value is reported before any missing field.
TEST(DocumentEvents, ExtractionRecordRules) {
  struct Case {
    std::string extraction;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {R"("x")", "invalid type: string \"x\", expected struct Extraction"},
           {R"([2,{"type":"noTextLayer"}])",
            "invalid length 2, expected struct Extraction with 3 elements"},
           {R"({"pageCount":1,"outcome":{"type":"noTextLayer"}})", "missing field `extractedAt`"},
           {R"({"outcome":{"type":"noTextLayer"}})", "missing field `pageCount`"},
           {R"({"pageCount":-1})", "invalid value: integer `-1`, expected u32"},
           {R"({"pageCount":1,"pageCount":1})", "duplicate field `pageCount`"},
           {R"({"pageCount":1,"outcome":{"type":"noTextLayer"},"extractedAt":1})",
            "invalid type: integer `1`, expected an RFC 3339 formatted date and time string"},
       }) {
    EXPECT_EQ(error_of(Codec::read(R"({"type":"extracted",)" + kDoc + R"(,"extraction":)" +
                                   c.extraction + R"(,"extracted_at":"2025-03-01T09:16:00Z"})")),
              c.error)
        << c.extraction;
  }
  // Event, record and outcome may all be arrays at once. Writing turns each of them back into an
  // object, with the page count of 0 kept.
  testing::expect_rewritten<Codec>(
      R"(["extracted","00000000-0000-4000-8000-000000000002",)"
      R"([0,["failed","r"],"2025-03-01T09:15:00.500Z"],"2025-03-01T09:16:00Z"])",
      extracted_text(R"({"type":"failed","reason":"r"})", 0));
  // The tag is left out of the count, so an array holding the tag and the document id has length 1
  // of the 3 fields needed.
  EXPECT_EQ(error_of(Codec::read(R"(["extracted","00000000-0000-4000-8000-000000000002"])")),
            "invalid length 1, expected struct variant DocumentEvent::Extracted with 3 elements");
  EXPECT_EQ(error_of(Codec::read(R"(["attached"])")),
            "invalid length 0, expected struct variant DocumentEvent::Attached with 7 elements");
  EXPECT_EQ(error_of(Codec::read(R"(["detached"])")),
            "invalid length 0, expected struct variant DocumentEvent::Detached with 2 elements");
}

// Exercises parse_extraction() and serialize_extraction() without an event around them; the field
// names and the outcome rules are the same.
TEST(ExtractionJson, TheStandaloneTextReadsAndWritesTheSameForm) {
  // Mixes surrounding spaces, reordered keys and a tag placed after the paragraphs. The time
  // 10:00:01.5 at +02:00 must come back as 08:00:01.500Z, in UTC and with the fraction padded to
  // three digits.
  auto read = parse_extraction(
      R"( {"extractedAt":"2024-05-01T10:00:01.5+02:00","outcome":{"paragraphs":[],"type":"text"},)"
      R"("pageCount":0} )");
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(serialize_extraction(*read),
            R"({"pageCount":0,"outcome":{"type":"text","paragraphs":[]},)"
            R"("extractedAt":"2024-05-01T08:00:01.500Z"})");
  // One microsecond does not fit in three digits, so the fraction must widen to six rather than be
  // rounded away.
  read->extracted_at = at("2024-05-01T08:00:00.000001Z");
  EXPECT_THAT(serialize_extraction(*read),
              ::testing::HasSubstr(R"("2024-05-01T08:00:00.000001Z")"));
  for (const std::string bad : {"null", "", R"("text")"}) {
    EXPECT_FALSE(parse_extraction(bad)) << bad;
  }
  // Read on its own, the record gives type errors with a place, here the last of the four
  // characters of `null`. The same kind of error inside an event has none.
  EXPECT_EQ(error_of(parse_extraction("null")),
            "invalid type: null, expected struct Extraction at line 1 column 4");
  // A complete object followed by more text must be refused, not read up to its end. The column is
  // left unchecked.
  EXPECT_THAT(
      error_of(parse_extraction(
          R"({"pageCount":0,"outcome":{"type":"noTextLayer"},"extractedAt":"2024-05-01T08:00:00Z"} x)")),
      StartsWith("trailing characters at line 1"));
}

}  // namespace
}  // namespace pelr::domain::documents
