// Matter events: their stored JSON, the jurisdiction codes, and through them
// the reading rules every event enum shares.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/event_test_support.h"
#include "domain/matters/jurisdiction.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"

namespace pelr::domain::matters {
namespace {

using testing::at;
using testing::error_of;
using testing::id;
using ::testing::MatchesRegex;

using Codec = MatterEventCodec;

// The tag list quoted in unknown-variant messages. The order is part of the comparison, so it must
// follow the order the codec reports.
const std::string kList =
    "one of `matterCreated`, `directoryTrusted`, `closed`, `detailsEdited`, `reopened`, "
    "`deleted`";
// The codes in the order the error message lists them. The round-trip test keeps the same order in
// its own list, where position also stands for the enum value, so the two must change together.
const std::string kCodes =
    "one of `IN`, `GB-EW`, `GB-SCT`, `GB-NIR`, `IE`, `US-DE`, `US-NY`, `SG`, `HK`, `AE-DIFC`, "
    "`AE-ADGM`, `MU`, `KY`, `VG`, `BM`, `JE`, `GG`, `AU`, `NZ`, `CA-ON`, `MY`, `ZA`";

// Returns a new event on each call, so a test can change its copy without affecting others. The
// field values must match kCreatedText.
MatterCreated created() {
  return {.id = id(1),
          .matter_number = "MAT-2025-007",
          .title = "Share purchase",
          .client = "Acme Ltd",
          .governing_law = Jurisdiction::kEnglandAndWales,
          .jurisdictions = {Jurisdiction::kEnglandAndWales, Jurisdiction::kIreland},
          .opened_on = at("2025-03-01T09:15:00Z")};
}

// The canonical text of created(). Besides the golden test, it is the expected result for
// reordered keys and for the array form, so editing it affects all three.
const std::string kCreatedText =
    R"({"type":"matterCreated","id":"00000000-0000-4000-8000-000000000001",)"
    R"("matter_number":"MAT-2025-007","title":"Share purchase","client":"Acme Ltd",)"
    R"("governing_law":"GB-EW","jurisdictions":["GB-EW","IE"],)"
    R"("opened_on":"2025-03-01T09:15:00Z"})";

// Fixes the stored text of each matter event. Stored streams depend on these names, so a failing
// row means that the written form has changed.
TEST(MatterEvents, EveryVariantHasItsGoldenText) {
  struct Case {
    MatterEvent event;
    std::string text;
  };
  // Jurisdictions keep the order given: New York stays ahead of Delaware, although the code list
  // has them the other way round. The times show fractions of three, six or nine digits, the
  // shortest group that loses nothing: 100 nanoseconds is written as `.000000100`, trailing zeros
  // included.
  for (const Case& c : std::vector<Case>{
           {created(), kCreatedText},
           {DirectoryTrusted{"/home/lawyer/Matters/Acme", at("2025-03-01T09:16:00.250Z")},
            R"({"type":"directoryTrusted","path":"/home/lawyer/Matters/Acme",)"
            R"("trusted_at":"2025-03-01T09:16:00.250Z"})"},
           {Closed{at("2025-03-02T10:00:00Z")},
            R"({"type":"closed","closed_at":"2025-03-02T10:00:00Z"})"},
           {DetailsEdited{"New title",
                          "Acme plc",
                          Jurisdiction::kNewYork,
                          {Jurisdiction::kNewYork, Jurisdiction::kDelaware},
                          at("2025-03-03T00:00:00.000001Z")},
            R"({"type":"detailsEdited","title":"New title","client":"Acme plc",)"
            R"("governing_law":"US-NY","jurisdictions":["US-NY","US-DE"],)"
            R"("edited_at":"2025-03-03T00:00:00.000001Z"})"},
           {Reopened{at("2025-03-04T00:00:00.000000100Z")},
            R"({"type":"reopened","reopened_at":"2025-03-04T00:00:00.000000100Z"})"},
           {Deleted{at("2025-03-05T12:30:45.123456700Z")},
            R"({"type":"deleted","deleted_at":"2025-03-05T12:30:45.123456700Z"})"},
       }) {
    testing::expect_golden<Codec>(c.event, c.text);
  }
}

// Takes each listed code through the two conversion functions and then through a whole event, so
// the plain functions and the codec cannot drift apart.
TEST(MatterEvents, EveryJurisdictionCodeRoundTrips) {
  const std::vector<std::string> codes = {"IN",    "GB-EW", "GB-SCT", "GB-NIR",  "IE",      "US-DE",
                                          "US-NY", "SG",    "HK",     "AE-DIFC", "AE-ADGM", "MU",
                                          "KY",    "VG",    "BM",     "JE",      "GG",      "AU",
                                          "NZ",    "CA-ON", "MY",     "ZA"};
  // The index serves both as list position and as enum value, which requires the enumerators to be
  // numbered from 0 in this order. For example, 1 must be `GB-EW`. Only listed codes are visited,
  // so a new enumerator needs its entry here to be covered.
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto j = static_cast<Jurisdiction>(i);
    EXPECT_EQ(jurisdiction_as_str(j), codes[i]);
    auto parsed = parse_jurisdiction(codes[i]);
    ASSERT_TRUE(parsed) << codes[i];
    EXPECT_EQ(*parsed, j);
    // The code is used both as governing law and as the only list entry, which tests the single
    // value and the list element in one event.
    DetailsEdited e{"t", "c", j, {j}, at("2025-03-01T09:15:00Z")};
    testing::expect_golden<Codec>(e, R"({"type":"detailsEdited","title":"t","client":"c",)"
                                     R"("governing_law":")" +
                                         codes[i] + R"(","jurisdictions":[")" + codes[i] +
                                         R"("],"edited_at":"2025-03-01T09:15:00Z"})");
  }
}

// The reader checks that each code is known but not how the codes relate to each other. Tightening
// it would make already stored events unreadable.
TEST(MatterEvents, JurisdictionRulesAreTheDecisionsNotTheReaders) {
  // An empty list, a governing law outside the list and a repeated code are
  // all read as stored and written back unchanged.
  for (const std::string& text : {
           std::string(R"({"type":"matterCreated","id":"00000000-0000-4000-8000-000000000001",)"
                       R"("matter_number":"M","title":"T","client":"C","governing_law":"IN",)"
                       R"("jurisdictions":[],"opened_on":"2025-03-01T09:15:00Z"})"),
           std::string(R"({"type":"detailsEdited","title":"T","client":"C","governing_law":"IN",)"
                       R"("jurisdictions":["GB-EW","GB-EW"],"edited_at":"2025-03-01T09:15:00Z"})"),
       }) {
    testing::expect_rewritten<Codec>(text, text);
  }
  // Equal text after a rewrite does not show what is held in memory, so this confirms that the
  // repeated code stays as two entries.
  auto twice =
      Codec::read(R"({"type":"detailsEdited","title":"T","client":"C","governing_law":"IN",)"
                  R"("jurisdictions":["GB-EW","GB-EW"],"edited_at":"2025-03-01T09:15:00Z"})");
  ASSERT_TRUE(twice);
  EXPECT_EQ(std::get<DetailsEdited>(*twice).jurisdictions.size(), 2u);
}

// Both arguments are raw JSON, and callers supply the quotes and brackets. That allows null, an
// object or a bare string in either place.
std::string edited_with(std::string_view governing_law, std::string_view jurisdictions) {
  return R"({"type":"detailsEdited","title":"T","client":"C","governing_law":)" +
         std::string(governing_law) + R"(,"jurisdictions":)" + std::string(jurisdictions) +
         R"(,"edited_at":"2025-03-01T09:15:00Z"})";
}

// Codes match exactly: lower case, an underscore for the hyphen or an informal name are each
// refused with the full list of codes. One unknown entry fails the whole list, and so the whole
// event.
TEST(MatterEvents, JurisdictionCodesAreExact) {
  struct Case {
    std::string governing_law;
    std::string jurisdictions;
    std::string error;
  };
  // A code may be a string or an object with one key, which is why null and an array give
  // `expected string or map`. Two keys are refused even when both are valid codes, since the
  // choice would be ambiguous.
  for (const Case& c : std::vector<Case>{
           {R"("gb-ew")", R"(["IN"])", "unknown variant `gb-ew`, expected " + kCodes},
           {R"("GB_EW")", R"(["IN"])", "unknown variant `GB_EW`, expected " + kCodes},
           {R"("UK")", R"(["IN"])", "unknown variant `UK`, expected " + kCodes},
           {R"("IN")", R"(["IN","UK"])", "unknown variant `UK`, expected " + kCodes},
           {R"("IN")", R"("GB-EW")", "invalid type: string \"GB-EW\", expected a sequence"},
           {R"(["GB-EW"])", R"(["IN"])", "invalid type: sequence, expected string or map"},
           {R"(null)", R"(["IN"])", "invalid type: null, expected string or map"},
           {R"({"IN":null,"IE":null})", R"(["IN"])",
            "invalid value: map, expected map with a single key"},
       }) {
    EXPECT_EQ(error_of(Codec::read(edited_with(c.governing_law, c.jurisdictions))), c.error)
        << c.governing_law << " " << c.jurisdictions;
  }
  // Called directly, the parser gives the same message as the codec, with no place added.
  EXPECT_EQ(error_of(parse_jurisdiction("gb-ew")), "unknown variant `gb-ew`, expected " + kCodes);
}

// An object whose single key is a code counts as that code. Its value must be empty: null and `{}`
// are accepted here, in the field and inside the list, while 1 is refused. Writing always uses the
// plain string.
TEST(MatterEvents, ACodeGivenAsAOneKeyObjectIsWrittenBackAsAString) {
  testing::expect_rewritten<Codec>(edited_with(R"({"GB-EW":null})", R"([{"IE":{}}])"),
                                   edited_with(R"("GB-EW")", R"(["IE"])"));
  EXPECT_EQ(error_of(Codec::read(edited_with(R"({"GB-EW":1})", R"(["IE"])"))),
            "invalid type: integer `1`, expected unit");
}

TEST(MatterEvents, TheTagMayStandAnywhereAndUnknownKeysAreDropped) {
  testing::expect_rewritten<Codec>(R"({"closed_at":"2025-03-02T10:00:00Z","type":"closed"})",
                                   R"({"type":"closed","closed_at":"2025-03-02T10:00:00Z"})");
  // The unknown key `note` appears twice without causing an error. Duplicates are refused only for
  // keys the event knows, so unknown ones are skipped before any such check.
  testing::expect_rewritten<Codec>(
      R"({"type":"closed","note":[1,{"a":null}],"closed_at":"2025-03-02T10:00:00Z",)"
      R"("note":{"again":true}})",
      R"({"type":"closed","closed_at":"2025-03-02T10:00:00Z"})");
  // Whitespace around and inside the object is accepted.
  testing::expect_rewritten<Codec>(
      " \n{ \"type\" : \"closed\" ,\t\"closed_at\" : \"2025-03-02T10:00:00Z\" }\r\n",
      R"({"type":"closed","closed_at":"2025-03-02T10:00:00Z"})");
  // A matterCreated with its keys in another order and an extra key.
  testing::expect_rewritten<Codec>(
      R"({"opened_on":"2025-03-01T09:15:00Z","jurisdictions":["GB-EW","IE"],"extra":1,)"
      R"("governing_law":"GB-EW","client":"Acme Ltd","title":"Share purchase",)"
      R"("matter_number":"MAT-2025-007","id":"00000000-0000-4000-8000-000000000001",)"
      R"("type":"matterCreated"})",
      kCreatedText);
}

// Reading has two phases. The first goes through the raw text and finds the tag, so it still knows
// the position and adds it to its errors. Broken syntax, a bad, missing or repeated tag, and
// trailing text all belong here.
TEST(MatterEvents, FirstPhaseErrorsCarryAPlace) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Columns count from 1. In the duplicate row the first value ends at 16 and the comma is 17, so
  // the second `"type"` runs from 18 to 23, and 23 is reported. A missing tag is known only at the
  // closing brace, column 36. Tags are compared without trimming, so `closed ` with a space is
  // unknown.
  for (const Case& c : std::vector<Case>{
           {R"({"type":"Closed","closed_at":"2025-03-02T10:00:00Z"})",
            "unknown variant `Closed`, expected " + kList + " at line 1 column 16"},
           {R"({"type":"closed ","closed_at":"2025-03-02T10:00:00Z"})",
            "unknown variant `closed `, expected " + kList + " at line 1 column 17"},
           {R"({"closed_at":"2025-03-02T10:00:00Z"})", "missing field `type` at line 1 column 36"},
           {R"({"type":"closed","type":"closed","closed_at":"2025-03-02T10:00:00Z"})",
            "duplicate field `type` at line 1 column 23"},
           {R"({"type":1})",
            "invalid type: integer `1`, expected variant identifier at line 1 column 9"},
           {R"("closed")",
            "invalid type: string \"closed\", expected internally tagged enum MatterEvent at line "
            "1 column 8"},
           {R"({"type":"closed","closed_at":"2025-03-02T10:00:00Z"} x)",
            "trailing characters at line 1 column 54"},
       }) {
    EXPECT_EQ(error_of(Codec::read(c.text)), c.error) << c.text;
  }
  // The text stops where a value should begin. Only the presence of a place is required, not the
  // wording or the column.
  EXPECT_THAT(error_of(Codec::read(R"({"type":"closed","closed_at":)")),
              MatchesRegex(".* at line 1 column [0-9]+"));
}

// Once the tag has chosen the variant, its fields are read from content already parsed, with no
// position left to report. Code that shows these messages cannot count on a line and column being
// there.
TEST(MatterEvents, SecondPhaseErrorsCarryNoPlace) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Missing fields are reported in declaration order: with both `title` and `edited_at` absent,
  // `title` is named. A present field of the wrong type wins over missing ones, as with the id of
  // 7, where the other six fields are absent too.
  for (const Case& c : std::vector<Case>{
           {R"({"type":"closed"})", "missing field `closed_at`"},
           {R"({"type":"detailsEdited","title":"T","client":"C","governing_law":"IN",)"
            R"("jurisdictions":[]})",
            "missing field `edited_at`"},
           {R"({"type":"detailsEdited","client":"C","governing_law":"IN","jurisdictions":[]})",
            "missing field `title`"},
           {R"({"type":"matterCreated","id":"00000000-0000-4000-8000-000000000001"})",
            "missing field `matter_number`"},
           {R"({"type":"closed","closed_at":"2025-03-02T10:00:00Z",)"
            R"("closed_at":"2025-03-02T10:00:00Z"})",
            "duplicate field `closed_at`"},
           {R"({"type":"directoryTrusted","path":null,"trusted_at":"2025-03-02T10:00:00Z"})",
            "invalid type: null, expected a string"},
           {R"({"type":"closed","closed_at":5})",
            "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
           {R"({"type":"matterCreated","id":7})",
            "invalid type: integer `7`, expected a formatted UUID string"},
           {R"({"type":"closed","closed_at":{}})",
            "invalid type: map, expected an RFC 3339 formatted date and time string"},
       }) {
    EXPECT_EQ(error_of(Codec::read(c.text)), c.error) << c.text;
  }
  // A time without an offset is refused, since it does not fix a moment. The wording is left open,
  // and only the absence of a place is checked.
  EXPECT_THAT(error_of(Codec::read(R"({"type":"closed","closed_at":"2025-03-02T10:00:00"})")),
              ::testing::Not(::testing::HasSubstr(" at line ")));
  EXPECT_THAT(error_of(Codec::read(R"({"type":"matterCreated","id":"not-a-uuid"})")),
              ::testing::StartsWith("UUID parsing failed: "));
}

// In the array form fields are found by position alone, so the order of an event's fields is part
// of what can be read. Reordering them would change the meaning of such input.
TEST(MatterEvents, TheArrayFormHoldsTheTagThenTheFields) {
  auto closed = Codec::read(R"(["closed","2025-03-01T09:15:00Z"])");
  ASSERT_TRUE(closed) << closed.error().message();
  EXPECT_EQ(*closed, MatterEvent{Closed{at("2025-03-01T09:15:00Z")}});
  // The length counts fields after the tag, so a tag alone is 0. Too many elements give another
  // message: below, one extra value after the time makes length 2 where 1 is expected.
  EXPECT_EQ(error_of(Codec::read(R"(["closed"])")),
            "invalid length 0, expected struct variant MatterEvent::Closed with 1 element");
  EXPECT_EQ(error_of(Codec::read(R"(["closed","2025-03-01T09:15:00Z",1])")),
            "invalid length 2, expected 1 element in sequence");
  EXPECT_EQ(error_of(Codec::read(R"(["matterCreated","00000000-0000-4000-8000-000000000001"])")),
            "invalid length 1, expected struct variant MatterEvent::MatterCreated with 7 "
            "elements");
  EXPECT_EQ(error_of(Codec::read(R"(["directoryTrusted"])")),
            "invalid length 0, expected struct variant MatterEvent::DirectoryTrusted with 2 "
            "elements");
  EXPECT_EQ(error_of(Codec::read(R"(["detailsEdited","T"])")),
            "invalid length 1, expected struct variant MatterEvent::DetailsEdited with 5 "
            "elements");
  EXPECT_EQ(error_of(Codec::read(R"(["reopened"])")),
            "invalid length 0, expected struct variant MatterEvent::Reopened with 1 element");
  EXPECT_EQ(error_of(Codec::read(R"(["deleted"])")),
            "invalid length 0, expected struct variant MatterEvent::Deleted with 1 element");
  // An empty array has no tag to choose a variant, so it fails in the first phase and carries a
  // place, unlike the length errors above.
  EXPECT_EQ(error_of(Codec::read(R"([])")), "missing field `type` at line 1 column 2");
  // All seven fields in order must give the same text as the object form.
  testing::expect_rewritten<Codec>(
      R"(["matterCreated","00000000-0000-4000-8000-000000000001","MAT-2025-007",)"
      R"("Share purchase","Acme Ltd","GB-EW",["GB-EW","IE"],"2025-03-01T09:15:00Z"])",
      kCreatedText);
}

// Six spellings of one moment must be written alike. For example, 11:15 at +02:00, 14:45 at +05:30
// and 04:15 at -0500 are all 09:15 in UTC. A space or lower-case `t` may separate date and time,
// the offset may lack its colon, and a zero fraction is dropped.
TEST(MatterEvents, TimesAreReadInAnyOffsetAndWrittenInUtc) {
  for (const std::string text :
       {"2025-03-01T11:15:00+02:00", "2025-03-01 09:15:00z", "2025-03-01t09:15:00UTC",
        "2025-03-01T14:45:00+05:30", "2025-03-01T09:15:00.000Z", "2025-03-01T04:15:00-0500"}) {
    testing::expect_rewritten<Codec>(R"({"type":"closed","closed_at":")" + text + R"("})",
                                     R"({"type":"closed","closed_at":"2025-03-01T09:15:00Z"})");
  }
}

// Accepts upper case, 32 digits without hyphens, braces and the `urn:uuid:` prefix. Writing gives
// the lower-case hyphenated form for all four, so ids can be compared as text once rewritten.
TEST(MatterEvents, IdsAreReadInFourFormsAndWrittenInOne) {
  // Starts with the quote that closes the id, so each form can be put directly in front of it.
  const std::string tail = R"(","matter_number":"M","title":"T","client":"C","governing_law":"IN",)"
                           R"("jurisdictions":["IN"],"opened_on":"2025-03-01T09:15:00Z"})";
  const std::string canonical =
      R"({"type":"matterCreated","id":"67e55044-10b1-426f-9247-bb680e5fe0c8)" + tail;
  for (const std::string form :
       {"67E55044-10B1-426F-9247-BB680E5FE0C8", "67e5504410b1426f9247bb680e5fe0c8",
        "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
        "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    testing::expect_rewritten<Codec>(R"({"type":"matterCreated","id":")" + form + tail, canonical);
  }
}

// Quotes, backslashes and control characters are escaped; the slash and non-ASCII letters are left
// alone. The `\x01` is followed by a slash because a hex digit there would be taken into the C++
// escape.
TEST(MatterEvents, TextsAreEscapedExactly) {
  testing::expect_golden<Codec>(
      DirectoryTrusted{"C:\\Matters\\Acme \"A\"\n\t\x01/é€", at("2025-03-01T09:15:00Z")},
      R"({"type":"directoryTrusted","path":"C:\\Matters\\Acme \"A\"\n\t\u0001/é€",)"
      R"("trusted_at":"2025-03-01T09:15:00Z"})");
  testing::expect_golden<Codec>(
      DirectoryTrusted{std::string("\x1f\x7f\b\f\r", 5), at("2025-03-01T09:15:00Z")},
      "{\"type\":\"directoryTrusted\",\"path\":\"\\u001f\x7f\\b\\f\\r\","
      "\"trusted_at\":\"2025-03-01T09:15:00Z\"}");
}

// The stream id and the id stored in the event must be the same text, or an event could not be
// matched to its stream by comparing strings.
TEST(MatterEvents, TheStreamIdEndsInTheIdOfTheCreatedEvent) {
  // Starts from upper case so that the checks below also prove that both outputs are lowered in
  // the same way.
  const Uuid matter = *Uuid::parse("67E55044-10B1-426F-9247-BB680E5FE0C8");
  EXPECT_EQ(matter_stream_id(matter), "matter-67e55044-10b1-426f-9247-bb680e5fe0c8");
  MatterCreated e = created();
  e.id = matter;
  // The 7 skips `matter-`, leaving the bare id, which must then appear between quotes as the
  // event's `id` value.
  EXPECT_THAT(Codec::write(e),
              ::testing::HasSubstr(R"("id":")" + matter_stream_id(matter).substr(7) + R"(")"));
  EXPECT_EQ(Codec::kName, "matter");
}

}  // namespace
}  // namespace pelr::domain::matters
