// Draft events and draft sections.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/drafting/draft_event.h"
#include "domain/drafting/draft_section_json.h"
#include "domain/event_test_support.h"
#include "domain/stream_ids.h"

namespace pelr::domain::drafting {
namespace {

using testing::at;
using testing::error_of;
using testing::id;

using Codec = DraftEventCodec;

// A bare key and value; callers add the braces and commas. It must name the same section as id(6)
// in the expected events.
const std::string kSectionIdField = R"("section_id":"00000000-0000-4000-8000-000000000006")";
// The tag list as it appears in unknown-variant messages. Both the names and their order are
// compared, so a new or moved variant has to be reflected here.
const std::string kTags =
    "one of `created`, `briefSet`, `sectionAdded`, `sectionRemoved`, `sectionEdited`, "
    "`sectionStarted`, `sectionDrafted`, `sectionTextEdited`, `sectionFailed`, `deleted`";

// Wraps a section in its event without checking or quoting it, so tests can pass an array, a
// string or null where an object belongs.
std::string added(std::string_view section) {
  return R"({"type":"sectionAdded","section":)" + std::string(section) + "}";
}

// Pins the exact text of each draft event. Empty strings are written as `""` and not left out,
// both for a brief and for a drafted text, so later readers find the key present.
TEST(DraftEvents, EveryVariantHasItsGoldenText) {
  const std::string awkward = "He said \"no\" \\ then\n\tÜber";
  const std::string escaped = R"(He said \"no\" \\ then\n\tÜber)";
  struct Case {
    DraftEvent event;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {Created{id(1), "Share purchase agreement"},
            R"({"type":"created","matter_id":"00000000-0000-4000-8000-000000000001",)"
            R"("title":"Share purchase agreement"})"},
           {BriefSet{""}, R"({"type":"briefSet","brief":""})"},
           {BriefSet{awkward}, R"({"type":"briefSet","brief":")" + escaped + R"("})"},
           {SectionAdded{{id(6), "Definitions", "Define the terms."}},
            added(R"({"id":"00000000-0000-4000-8000-000000000006","title":"Definitions",)"
                  R"("brief":"Define the terms."})")},
           {SectionAdded{{id(6), "Definitions", ""}},
            added(R"({"id":"00000000-0000-4000-8000-000000000006","title":"Definitions",)"
                  R"("brief":""})")},
           {SectionRemoved{id(6)}, R"({"type":"sectionRemoved",)" + kSectionIdField + "}"},
           {SectionEdited{id(6), "Terms", awkward},
            R"({"type":"sectionEdited",)" + kSectionIdField + R"(,"title":"Terms","brief":")" +
                escaped + R"("})"},
           {SectionStarted{id(6)}, R"({"type":"sectionStarted",)" + kSectionIdField + "}"},
           {SectionDrafted{id(6), ""},
            R"({"type":"sectionDrafted",)" + kSectionIdField + R"(,"text":""})"},
           {SectionTextEdited{id(6), awkward, at("2025-03-01T09:15:00.250Z")},
            R"({"type":"sectionTextEdited",)" + kSectionIdField + R"(,"text":")" + escaped +
                R"(","edited_at":"2025-03-01T09:15:00.250Z"})"},
           {SectionFailed{id(6), "the model refused"},
            R"({"type":"sectionFailed",)" + kSectionIdField + R"(,"error":"the model refused"})"},
           {Deleted{at("2025-03-02T00:00:00Z")},
            R"({"type":"deleted","deleted_at":"2025-03-02T00:00:00Z"})"},
       }) {
    testing::expect_golden<Codec>(c.event, c.text);
  }
  // The stream id is the codec's name, a hyphen and the lower-case id. The two checks together
  // keep that prefix and the name in agreement.
  EXPECT_EQ(draft_stream_id(id(8)), "draft-00000000-0000-4000-8000-000000000008");
  EXPECT_EQ(Codec::kName, "draft");
}

// Input may vary in key order, extra keys, time offset and array form, but writing gives one
// canonical text for all of them.
TEST(DraftEvents, LenientReadsGiveTheCanonicalText) {
  // An omitted brief is read as an empty string, so the canonical text shows `"brief":""` even
  // where the input had no such key.
  const std::string full =
      added(R"({"id":"00000000-0000-4000-8000-000000000006","title":"T","brief":""})");
  struct Case {
    std::string text;
    std::string canonical;
  };
  // The array form allows the brief to be dropped because it is the last field. In the time row,
  // 14:45 at +05:30 becomes 09:15 in UTC.
  for (const Case& c : std::vector<Case>{
           // Only the section's brief may be left out.
           {added(R"({"id":"00000000-0000-4000-8000-000000000006","title":"T"})"), full},
           {added(R"({"title":"T","x":null,"id":"00000000-0000-4000-8000-000000000006"})"), full},
           {added(R"(["00000000-0000-4000-8000-000000000006","T"])"), full},
           {added(R"(["00000000-0000-4000-8000-000000000006","T",""])"), full},
           {R"(["sectionAdded",["00000000-0000-4000-8000-000000000006","T"]])", full},
           {R"({"edited_at":"2025-03-01T14:45:00+05:30","text":"t","extra":[],)" + kSectionIdField +
                R"(,"type":"sectionTextEdited"})",
            R"({"type":"sectionTextEdited",)" + kSectionIdField +
                R"(,"text":"t","edited_at":"2025-03-01T09:15:00Z"})"},
           {R"(["sectionEdited","00000000-0000-4000-8000-000000000006","T","B"])",
            R"({"type":"sectionEdited",)" + kSectionIdField + R"(,"title":"T","brief":"B"})"},
       }) {
    testing::expect_rewritten<Codec>(c.text, c.canonical);
  }
}

// Collects the refusals. Errors about the tag or the outer shape end with a line and column, while
// those found in the fields of a chosen variant do not.
TEST(DraftEvents, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A brief may be missing but not null: the default applies only when the key is absent. Array
  // sections fail below two elements, and above three with a different message. Places point at
  // the end of a word: in `{"type":"sectionUpdated"}` the value starts at column 9 and takes 16
  // characters with its quotes, giving 24. An array as the tag is instead reported at column 8,
  // just before its bracket.
  for (const Case& c : std::vector<Case>{
           {added(R"({"id":"00000000-0000-4000-8000-000000000006","title":"T","brief":null})"),
            "invalid type: null, expected a string"},
           {added(R"({"id":"00000000-0000-4000-8000-000000000006","brief":"B"})"),
            "missing field `title`"},
           {added(R"({"title":"T"})"), "missing field `id`"},
           {added(R"({"id":"00000000-0000-4000-8000-000000000006","title":"T","title":"T"})"),
            "duplicate field `title`"},
           {added(R"("T")"), "invalid type: string \"T\", expected struct DraftSection"},
           {added(R"(null)"), "invalid type: null, expected struct DraftSection"},
           {added(R"(["00000000-0000-4000-8000-000000000006"])"),
            "invalid length 1, expected struct DraftSection with 3 elements"},
           {added(R"([])"), "invalid length 0, expected struct DraftSection with 3 elements"},
           {added(R"(["00000000-0000-4000-8000-000000000006","T","B",1])"),
            "invalid length 4, expected 3 elements in sequence"},
           {R"({"type":"briefSet"})", "missing field `brief`"},
           {R"({"type":"created","matter_id":"00000000-0000-4000-8000-000000000001"})",
            "missing field `title`"},
           {R"({"type":"sectionDrafted",)" + kSectionIdField + R"(,"text":null})",
            "invalid type: null, expected a string"},
           {R"({"type":"sectionUpdated"})",
            "unknown variant `sectionUpdated`, expected " + kTags + " at line 1 column 24"},
           {R"({"type":"SectionAdded"})",
            "unknown variant `SectionAdded`, expected " + kTags + " at line 1 column 22"},
           {R"({"type":"section_added"})",
            "unknown variant `section_added`, expected " + kTags + " at line 1 column 23"},
           {R"({"title":"T"})", "missing field `type` at line 1 column 13"},
           {R"({"type":"deleted","type":"deleted","deleted_at":"2025-03-02T00:00:00Z"})",
            "duplicate field `type` at line 1 column 24"},
           {R"({"type":[]})",
            "invalid type: sequence, expected variant identifier at line 1 column 8"},
           {R"(1.5)",
            "invalid type: floating point `1.5`, expected internally tagged enum DraftEvent at "
            "line 1 column 3"},
           {R"(["created","00000000-0000-4000-8000-000000000001"])",
            "invalid length 1, expected struct variant DraftEvent::Created with 2 elements"},
           {R"(["briefSet"])",
            "invalid length 0, expected struct variant DraftEvent::BriefSet with 1 element"},
           {R"(["sectionAdded"])",
            "invalid length 0, expected struct variant DraftEvent::SectionAdded with 1 element"},
           {R"(["sectionRemoved"])",
            "invalid length 0, expected struct variant DraftEvent::SectionRemoved with 1 element"},
           {R"(["sectionEdited","00000000-0000-4000-8000-000000000006","T"])",
            "invalid length 2, expected struct variant DraftEvent::SectionEdited with 3 elements"},
           {R"(["sectionStarted"])",
            "invalid length 0, expected struct variant DraftEvent::SectionStarted with 1 element"},
           {R"(["sectionDrafted"])",
            "invalid length 0, expected struct variant DraftEvent::SectionDrafted with 2 elements"},
           {R"(["sectionTextEdited"])",
            "invalid length 0, expected struct variant DraftEvent::SectionTextEdited with 3 "
            "elements"},
           {R"(["sectionFailed"])",
            "invalid length 0, expected struct variant DraftEvent::SectionFailed with 2 elements"},
           {R"(["deleted"])",
            "invalid length 0, expected struct variant DraftEvent::Deleted with 1 element"},
       }) {
    // The whole message is compared, so a place that is added or lost counts as a failure.
    EXPECT_EQ(error_of(Codec::read(c.text)), c.error) << c.text;
  }
}

// Checks that a section read or written alone has the same shape as inside a sectionAdded event,
// so one form serves both uses.
TEST(DraftSectionJson, TheFrontEndFormIsTheEventForm) {
  const DraftSection section{id(6), "Definitions", "Define the terms."};
  const std::string text = R"({"id":"00000000-0000-4000-8000-000000000006","title":"Definitions",)"
                           R"("brief":"Define the terms."})";
  EXPECT_EQ(json::write(section), text);
  auto read = json::read_text<DraftSection>(text);
  // The read must have succeeded before the result is dereferenced below.
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, section);
  // The rule is the one applied inside an event, but here the message gains a place: two brackets
  // and a 38-character quoted id make column 40, the closing bracket.
  EXPECT_EQ(error_of(json::read_text<DraftSection>(R"(["00000000-0000-4000-8000-000000000006"])")),
            "invalid length 1, expected struct DraftSection with 3 elements at line 1 column 40");
}

}  // namespace
}  // namespace pelr::domain::drafting
