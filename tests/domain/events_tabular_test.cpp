// Table events, their columns and citations.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/citations/citation_ref_json.h"
#include "domain/event_test_support.h"
#include "domain/tabular/table_event.h"
#include "domain/tabular/tabular_column.h"

namespace pelr::domain::tabular {
namespace {

using citations::CitationRef;
using testing::at;
using testing::error_of;
using testing::id;

using Codec = TableEventCodec;

// Checks how table events, their columns and their citations are written to JSON and read back,
// and which message a refused text gives. Tables of rows drive most tests, with cell texts
// assembled from the shared id members below and extracted_with. Accepted inputs are compared with
// one canonical text, so looser spellings such as arrays, reordered keys or other UUID forms must
// all end in the same output. The last test leaves the event codec and exercises verified
// citations through the json functions directly.
const std::string kCell = R"("row_document_id":"00000000-0000-4000-8000-000000000003",)"
                          R"("column_id":"00000000-0000-4000-8000-000000000004")";
const std::string kTags =
    "one of `created`, `columnAdded`, `columnRemoved`, `cellStarted`, `cellExtracted`, "
    "`cellFailed`, `deleted`";

// Builds a cellExtracted text from the tag, the two cell ids and rest. The ids end without a
// comma, so rest has to begin with its own, as in ,"value":"v". An empty rest still gives valid
// JSON, which is how the absent value is tested.
std::string extracted_with(std::string_view rest) {
  return R"({"type":"cellExtracted",)" + kCell + std::string(rest) + "}";
}

// Key styles differ by level and must not be unified: event fields use snake case such as
// row_document_id, while a citation uses documentId. Absence differs as well. An event without a
// citation writes "citation":null, but a citation without a document or span leaves those keys
// out.
TEST(TableEvents, EveryVariantHasItsGoldenText) {
  struct Case {
    TableEvent event;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {Created{id(1), "Leases"},
            R"({"type":"created","matter_id":"00000000-0000-4000-8000-000000000001",)"
            R"("name":"Leases"})"},
           {ColumnAdded{{id(4), "Break clause?", "Is there a break clause?", ColumnFormat::kYesNo}},
            R"({"type":"columnAdded","column":{"id":"00000000-0000-4000-8000-000000000004",)"
            R"("name":"Break clause?","prompt":"Is there a break clause?","format":"yesNo"}})"},
           {ColumnRemoved{id(4)},
            R"({"type":"columnRemoved","column_id":"00000000-0000-4000-8000-000000000004"})"},
           {CellStarted{id(3), id(4)}, R"({"type":"cellStarted",)" + kCell + "}"},
           {CellExtracted{id(3), id(4), "Yes", std::nullopt},
            extracted_with(R"(,"value":"Yes","citation":null)")},
           {CellExtracted{id(3), id(4), "", CitationRef{2, "[2]", std::nullopt, std::nullopt}},
            extracted_with(R"(,"value":"","citation":{"number":2,"label":"[2]"})")},
           {CellExtracted{id(3), id(4), "No", CitationRef{1, "[1]", id(3), "the Tenant may"}},
            extracted_with(R"(,"value":"No","citation":{"number":1,"label":"[1]",)"
                           R"("documentId":"00000000-0000-4000-8000-000000000003",)"
                           R"("span":"the Tenant may"})")},
           {CellFailed{id(3), id(4), "model unavailable"},
            R"({"type":"cellFailed",)" + kCell + R"(,"error":"model unavailable"})"},
           {Deleted{at("2025-03-01T09:15:00Z")},
            R"({"type":"deleted","deleted_at":"2025-03-01T09:15:00Z"})"},
       }) {
    testing::expect_golden<Codec>(c.event, c.text);
  }
}

// The names must follow the numeric order of ColumnFormat from 0, because index i is cast to the
// enum: 1 has to give yesNo. The name function and the JSON form are checked separately, so the
// two cannot drift apart.
TEST(TableEvents, EveryFormatRoundTripsAndOnlyItsExactName) {
  const std::vector<std::string> names = {"text", "yesNo", "date", "currency"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto format = static_cast<ColumnFormat>(i);
    EXPECT_EQ(column_format_as_str(format), names[i]);
    testing::expect_golden<Codec>(
        ColumnAdded{{id(4), "n", "p", format}},
        R"({"type":"columnAdded","column":{"id":"00000000-0000-4000-8000-000000000004",)"
        R"("name":"n","prompt":"p","format":")" +
            names[i] + R"("}})");
  }
  const std::string list = "one of `text`, `yesNo`, `date`, `currency`";
  struct Case {
    std::string format;
    std::string error;  // empty: reads as yesNo
  };
  // The format column holds raw JSON, so a string row carries its own quotes while maps, numbers
  // and null stand bare. The object form needs exactly one key: {} and a two-key object fail with
  // the same message, and the value under the key may be null or {}.
  for (const Case& c : std::vector<Case>{
           {R"("YesNo")", "unknown variant `YesNo`, expected " + list},
           {R"("yesno")", "unknown variant `yesno`, expected " + list},
           {R"("boolean")", "unknown variant `boolean`, expected " + list},
           {R"({"yesNo":null})", ""},
           {R"({"yesNo":{}})", ""},
           {R"({})", "invalid value: map, expected map with a single key"},
           {R"({"yesNo":null,"text":null})", "invalid value: map, expected map with a single key"},
           {R"(3)", "invalid type: integer `3`, expected string or map"},
           {R"(null)", "invalid type: null, expected string or map"},
       }) {
    // The row's text is spliced in unquoted as the last member of the column; the two braces after
    // it close the column and then the event.
    auto read = Codec::read(
        R"({"type":"columnAdded","column":{"id":"00000000-0000-4000-8000-000000000004",)"
        R"("name":"n","prompt":"p","format":)" +
        c.format + "}}");
    if (c.error.empty()) {
      // ASSERT_TRUE leaves the test on failure, so *read is not touched without a value. The
      // printed message tells why the read failed.
      ASSERT_TRUE(read) << read.error().message();
      EXPECT_EQ(std::get<ColumnAdded>(*read).column.format, ColumnFormat::kYesNo);
    } else {
      EXPECT_EQ(error_of(read), c.error) << c.format;
    }
  }
  EXPECT_EQ(error_of(parse_column_format("Text")), "unknown variant `Text`, expected " + list);
}

// Positions appear only for faults in the tag or the outer shape: in {"type":true} the value ends
// at column 12. Faults in a field, a column or a citation give the message alone. Array lengths
// leave out the tag, so a deleted event with a time and an extra null counts as length 2.
TEST(TableEvents, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A citation number must fit an unsigned 32-bit integer: 4294967296 is one more than the largest
  // value, and -1 is below the range. An empty citation object reports number first, and label
  // only once number is present. The object form may omit documentId and span, but the array form
  // needs all four places, so [1,"[1]"] is refused with length 2.
  for (const Case& c : std::vector<Case>{
           {R"({"type":"columnRenamed"})",
            "unknown variant `columnRenamed`, expected " + kTags + " at line 1 column 23"},
           {extracted_with(""), "missing field `value`"},
           {extracted_with(R"(,"value":null)"), "invalid type: null, expected a string"},
           {extracted_with(R"(,"value":"v","citation":{"number":4294967296,"label":"x"})"),
            "invalid value: integer `4294967296`, expected u32"},
           {extracted_with(R"(,"value":"v","citation":{"number":-1,"label":"x"})"),
            "invalid value: integer `-1`, expected u32"},
           {extracted_with(R"(,"value":"v","citation":{"label":"x"})"), "missing field `number`"},
           {extracted_with(R"(,"value":"v","citation":{})"), "missing field `number`"},
           {extracted_with(R"(,"value":"v","citation":{"number":1})"), "missing field `label`"},
           {extracted_with(R"(,"value":"v","citation":{"number":1,"number":1,"label":"x"})"),
            "duplicate field `number`"},
           {extracted_with(R"(,"value":"v","citation":"[1]")"),
            "invalid type: string \"[1]\", expected struct CitationRef"},
           {extracted_with(R"(,"value":"v","citation":[1,"[1]"])"),
            "invalid length 2, expected struct CitationRef with 4 elements"},
           {extracted_with(R"(,"value":"v","citation":{"number":1,"label":"x","documentId":3})"),
            "invalid type: integer `3`, expected a formatted UUID string"},
           {R"({"type":"columnAdded","column":"n"})",
            "invalid type: string \"n\", expected struct TabularColumn"},
           {R"({"type":"columnAdded","column":["00000000-0000-4000-8000-000000000004","n","p"]})",
            "invalid length 3, expected struct TabularColumn with 4 elements"},
           {R"({"type":"columnAdded","column":{"id":"00000000-0000-4000-8000-000000000004",)"
            R"("name":"n","prompt":"p"}})",
            "missing field `format`"},
           {R"(["cellExtracted","00000000-0000-4000-8000-000000000003",)"
            R"("00000000-0000-4000-8000-000000000004","v"])",
            "invalid length 3, expected struct variant TableEvent::CellExtracted with 4 elements"},
           {R"(["created","00000000-0000-4000-8000-000000000001"])",
            "invalid length 1, expected struct variant TableEvent::Created with 2 elements"},
           {R"(["columnAdded"])",
            "invalid length 0, expected struct variant TableEvent::ColumnAdded with 1 element"},
           {R"(["columnRemoved"])",
            "invalid length 0, expected struct variant TableEvent::ColumnRemoved with 1 element"},
           {R"(["cellStarted"])",
            "invalid length 0, expected struct variant TableEvent::CellStarted with 2 elements"},
           {R"(["cellFailed"])",
            "invalid length 0, expected struct variant TableEvent::CellFailed with 3 elements"},
           {R"(["deleted"])",
            "invalid length 0, expected struct variant TableEvent::Deleted with 1 element"},
           {R"(["deleted","2025-03-01T09:15:00Z",null])",
            "invalid length 2, expected 1 element in sequence"},
           {R"({"type":true})",
            "invalid type: boolean `true`, expected variant identifier at line 1 column 12"},
           {R"(7)",
            "invalid type: integer `7`, expected internally tagged enum TableEvent at line "
            "1 column 1"},
       }) {
    EXPECT_EQ(error_of(Codec::read(c.text)), c.error) << c.text;
  }
  // An empty document id is not an id: the cell's event fails.
  EXPECT_THAT(error_of(Codec::read(extracted_with(
                  R"(,"value":"v","citation":{"number":1,"label":"x","documentId":""})"))),
              ::testing::StartsWith("UUID parsing failed: "));
}

TEST(TableEvents, AbsentValuesReadAlike) {
  // The canonical text for a cell without a citation; the omitted key and the array form below
  // must both come out as this.
  const std::string none = extracted_with(R"(,"value":"v","citation":null)");
  // A missing citation reads as none, and is written back as null.
  testing::expect_rewritten<Codec>(extracted_with(R"(,"value":"v")"), none);
  // Null document and span read as absent, and are left out.
  testing::expect_rewritten<Codec>(
      extracted_with(R"(,"value":"v","citation":{"span":null,"documentId":null,"label":"[2]",)"
                     R"("page":4,"number":2})"),
      extracted_with(R"(,"value":"v","citation":{"number":2,"label":"[2]"})"));
  // The array forms, citation included.
  testing::expect_rewritten<Codec>(R"(["cellExtracted","00000000-0000-4000-8000-000000000003",)"
                                   R"("00000000-0000-4000-8000-000000000004","v",null])",
                                   none);
  // 4294967295 is the largest number accepted, the counterpart of the refused 4294967296. The
  // inner array reads number, label, document id, span by position, so its null keeps the place of
  // the absent document id and "s" lands in span.
  testing::expect_rewritten<Codec>(
      R"(["cellExtracted","00000000-0000-4000-8000-000000000003",)"
      R"("00000000-0000-4000-8000-000000000004","v",[4294967295,"[x]",null,"s"]])",
      extracted_with(R"(,"value":"v","citation":{"number":4294967295,"label":"[x]","span":"s"})"));
  testing::expect_rewritten<Codec>(
      R"({"type":"columnAdded","column":["00000000-0000-4000-8000-000000000004","n","p","date"]})",
      R"({"type":"columnAdded","column":{"id":"00000000-0000-4000-8000-000000000004",)"
      R"("name":"n","prompt":"p","format":"date"}})");
  // An extra key is skipped: a cellStarted with a value is still a start.
  testing::expect_rewritten<Codec>(R"({"value":"v",)" + kCell + R"(,"type":"cellStarted"})",
                                   R"({"type":"cellStarted",)" + kCell + "}");
}

// Ids are compared by value on reading and given one spelling on writing, so texts that differ
// only in the form of an id end up identical.
TEST(TableEvents, EveryWrittenIdIsLowerCaseAndHyphenated) {
  const std::string upper = "67E55044-10B1-426F-9247-BB680E5FE0C8";
  const std::string lower = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  // Uses three accepted spellings at once: upper case for the row, braces around the column id,
  // and the urn:uuid: prefix with upper case for the cited document. All three stand for the same
  // id.
  auto read = Codec::read(R"({"type":"cellExtracted","row_document_id":")" + upper +
                          R"(","column_id":"{)" + lower +
                          R"(}","value":"v",)"
                          R"("citation":{"number":1,"label":"[1]","documentId":"urn:uuid:)" +
                          upper + R"("}})");
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(Codec::write(*read), R"({"type":"cellExtracted","row_document_id":")" + lower +
                                     R"(","column_id":")" + lower +
                                     R"(","value":"v","citation":{"number":1,"label":"[1]",)"
                                     R"("documentId":")" +
                                     lower + R"("}})");
}

// Status names are hyphenated, unlike the camel case names of column formats, and are listed in
// numeric order from 0 for the cast below. Number and label stay fixed, so only the status changes
// between rounds.
TEST(CitationJson, VerifiedCitationsAndTheirStatuses) {
  using citations::VerificationStatus;
  using citations::VerifiedCitation;
  const std::vector<std::string> names = {"verified", "verified-from-ocr", "not-found", "pending"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    VerifiedCitation v{CitationRef{7, "[7]", std::nullopt, std::nullopt},
                       static_cast<VerificationStatus>(i)};
    const std::string text =
        R"({"citation":{"number":7,"label":"[7]"},"verification":")" + names[i] + R"("})";
    EXPECT_EQ(json::write(v), text);
    auto read = json::read_text<VerifiedCitation>(text);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, v);
  }
  // The citation is absent here too, yet the bad status is what gets reported: a value is judged
  // when its key is read, and absent fields are looked for afterwards.
  EXPECT_EQ(error_of(json::read_value<VerifiedCitation>(*json::parse(R"({"verification":"x"})"))),
            "unknown variant `x`, expected one of `verified`, `verified-from-ocr`, `not-found`, "
            "`pending`");
  // The unknown key page is skipped and does not count as content, so the first required field is
  // reported.
  EXPECT_EQ(error_of(json::read_value<VerifiedCitation>(*json::parse(R"({"page":1})"))),
            "missing field `citation`");
  // A citation without a status is an error; it does not fall back to pending.
  EXPECT_EQ(error_of(json::read_value<VerifiedCitation>(
                *json::parse(R"({"citation":{"number":1,"label":"[1]"}})"))),
            "missing field `verification`");
}

}  // namespace
}  // namespace pelr::domain::tabular
