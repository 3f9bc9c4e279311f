// Workflow events and playbook origins.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/event_test_support.h"
#include "domain/stream_ids.h"
#include "domain/workflows/workflow_event.h"

namespace pelr::domain::workflows {
namespace {

using tabular::ColumnFormat;
using tabular::TabularColumn;
using testing::error_of;
using testing::id;

using Codec = WorkflowEventCodec;

// Fixes the JSON text of workflow events, including the playbook origin nested in one of them.
// Three tables cover the codec: events with their exact text, loose inputs with the canonical text
// they are written back as, and refused inputs with their full message. The origin is a second
// tagged value inside the event, with kind where the event has type, and its rules differ in
// places from the outer ones. A change to a field, its order or a message shows up as a differing
// string.
const std::string kTags =
    "one of `created`, `renamed`, `bodyEdited`, `columnsSet`, `originRecorded`, `deleted`";

// Gives the canonical text of a column whose name and prompt derive from n: 3 with "currency"
// yields the name c3, the prompt p3 and the id ending in 3. It must match the columns built by
// hand in the tests.
std::string column_text(int n, std::string_view format) {
  return R"({"id":")" + testing::id_text(n) + R"(","name":"c)" + std::to_string(n) +
         R"(","prompt":"p)" + std::to_string(n) + R"(","format":")" + std::string(format) + R"("})";
}

// The columns are given in the order 3, 1, 2 and must be written that way, so a sort by id or name
// would fail. An empty list is written as [] and an empty body as "", neither being dropped. In
// the last row quotes and the line break are escaped, while Ä stays as it is.
TEST(WorkflowEvents, EveryVariantHasItsGoldenText) {
  struct Case {
    WorkflowEvent event;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {Created{"Lease review", "Check every lease."},
            R"({"type":"created","name":"Lease review","body":"Check every lease."})"},
           {Renamed{"Leases"}, R"({"type":"renamed","name":"Leases"})"},
           {BodyEdited{""}, R"({"type":"bodyEdited","body":""})"},
           {ColumnsSet{}, R"({"type":"columnsSet","columns":[]})"},
           {ColumnsSet{{{id(3), "c3", "p3", ColumnFormat::kCurrency},
                        {id(1), "c1", "p1", ColumnFormat::kText},
                        {id(2), "c2", "p2", ColumnFormat::kDate}}},
            R"({"type":"columnsSet","columns":[)" + column_text(3, "currency") + "," +
                column_text(1, "text") + "," + column_text(2, "date") + "]}"},
           {OriginRecorded{Authored{}},
            R"({"type":"originRecorded","origin":{"kind":"authored"}})"},
           {OriginRecorded{Shipped{"2025.1", "sha256:ab"}},
            R"({"type":"originRecorded","origin":{"kind":"shipped","catalogVersion":"2025.1",)"
            R"("contentHash":"sha256:ab"}})"},
           {Deleted{}, R"({"type":"deleted"})"},
           {Renamed{"Say \"hi\"\nÄrger"},
            "{\"type\":\"renamed\",\"name\":\"Say \\\"hi\\\"\\nÄrger\"}"},
       }) {
    testing::expect_golden<Codec>(c.event, c.text);
  }
  // The stream id is the literal prefix followed by the id in its hyphenated form; both this and
  // the codec name are pinned as plain strings.
  EXPECT_EQ(workflow_stream_id(id(9)), "workflow-00000000-0000-4000-8000-000000000009");
  EXPECT_EQ(Codec::kName, "workflow");
}

// Keys that an event does not use are dropped, even if they belong to another event: a renamed
// event with a body keeps only its name. An empty name is accepted, so this layer puts no demand
// on the content of strings.
TEST(WorkflowEvents, LenientReadsGiveTheCanonicalText) {
  struct Case {
    std::string text;
    std::string canonical;
  };
  // Inside an origin, kind may be a number as well as a name: 0 stands for authored and 1 for
  // shipped, in objects and in arrays. It is always written back as the name. Kind may also follow
  // the other keys, so the reader cannot rely on it coming first. In the array form the version
  // comes before the hash, as in ["shipped","v","h"]. An authored origin ignores a catalogVersion.
  for (
      const Case& c : std::vector<Case>{
          {R"({"deleted_at":"2025-03-01T09:15:00Z","type":"deleted"})", R"({"type":"deleted"})"},
          {R"(["deleted"])", R"({"type":"deleted"})"},
          {R"({"name":"n","body":"b","type":"renamed"})", R"({"type":"renamed","name":"n"})"},
          {R"({"type":"renamed","name":""})", R"({"type":"renamed","name":""})"},
          {R"({"type":"originRecorded","origin":{"contentHash":"h","catalogVersion":"v",)"
           R"("kind":"shipped"}})",
           R"({"type":"originRecorded","origin":{"kind":"shipped","catalogVersion":"v",)"
           R"("contentHash":"h"}})"},
          {R"({"type":"originRecorded","origin":{"kind":"authored","catalogVersion":"v"}})",
           R"({"type":"originRecorded","origin":{"kind":"authored"}})"},
          {R"({"type":"originRecorded","origin":{"kind":1,"catalogVersion":"v","contentHash":"h"}})",
           R"({"type":"originRecorded","origin":{"kind":"shipped","catalogVersion":"v",)"
           R"("contentHash":"h"}})"},
          {R"({"type":"originRecorded","origin":["shipped","v","h"]})",
           R"({"type":"originRecorded","origin":{"kind":"shipped","catalogVersion":"v",)"
           R"("contentHash":"h"}})"},
          {R"({"type":"originRecorded","origin":[0]})",
           R"({"type":"originRecorded","origin":{"kind":"authored"}})"},
          {R"(["created","n","b"])", R"({"type":"created","name":"n","body":"b"})"},
          {R"({"type":"columnsSet","columns":[{"format":"date","x":1,"prompt":"p2","name":"c2",)"
           R"("id":"00000000-0000-4000-8000-000000000002"}]})",
           R"({"type":"columnsSet","columns":[)" + column_text(2, "date") + "]}"},
      }) {
    testing::expect_rewritten<Codec>(c.text, c.canonical);
  }
}

// A fault in the event's own tag carries a position, but one in the origin's kind does not,
// although both are tags. For a repeated type the column is 24, the end of the second key, so the
// error is raised before its value is read. A repeated name gives the same kind of message without
// a position.
TEST(WorkflowEvents, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The number 5 is refused as an event type, while an origin's kind takes numbers below 2, so
  // kind 2 fails as out of range, not as a wrong type. Repeating a key is an error even when both
  // values agree, as with kind authored twice. Absent fields are reported in their written order:
  // a bare created event names name, and body only once name is there.
  for (const Case& c : std::vector<Case>{
           {R"({"type":"workflowRenamed"})",
            "unknown variant `workflowRenamed`, expected " + kTags + " at line 1 column 25"},
           {R"({"type":"Created","name":"n","body":"b"})",
            "unknown variant `Created`, expected " + kTags + " at line 1 column 17"},
           {R"({"type":5})",
            "invalid type: integer `5`, expected variant identifier at line 1 column 9"},
           {R"({"name":"n"})", "missing field `type` at line 1 column 12"},
           {R"({"type":"renamed","type":"renamed","name":"n"})",
            "duplicate field `type` at line 1 column 24"},
           {R"("created")",
            "invalid type: string \"created\", expected internally tagged enum WorkflowEvent at "
            "line 1 column 9"},
           {R"({"type":"renamed"})", "missing field `name`"},
           {R"({"type":"renamed","name":null})", "invalid type: null, expected a string"},
           {R"({"type":"renamed","name":"a","name":"b"})", "duplicate field `name`"},
           {R"({"type":"created"})", "missing field `name`"},
           {R"({"type":"created","name":"n"})", "missing field `body`"},
           {R"({"type":"columnsSet"})", "missing field `columns`"},
           {R"({"type":"columnsSet","columns":null})", "invalid type: null, expected a sequence"},
           {R"({"type":"columnsSet","columns":[{"id":"00000000-0000-4000-8000-000000000002",)"
            R"("name":"c","prompt":"p"}]})",
            "missing field `format`"},
           {R"({"type":"originRecorded","origin":{"kind":"Shipped"}})",
            "unknown variant `Shipped`, expected `authored` or `shipped`"},
           {R"({"type":"originRecorded","origin":{"kind":"catalogue"}})",
            "unknown variant `catalogue`, expected `authored` or `shipped`"},
           {R"({"type":"originRecorded","origin":{"kind":"shipped","catalogVersion":"v"}})",
            "missing field `contentHash`"},
           {R"({"type":"originRecorded","origin":{"kind":"shipped","contentHash":"h"}})",
            "missing field `catalogVersion`"},
           {R"({"type":"originRecorded","origin":{"kind":"shipped","catalogVersion":"v",)"
            R"("catalogVersion":"v","contentHash":"h"}})",
            "duplicate field `catalogVersion`"},
           {R"({"type":"originRecorded","origin":{"catalogVersion":"v"}})", "missing field `kind`"},
           {R"({"type":"originRecorded","origin":{"kind":"authored","kind":"authored"}})",
            "duplicate field `kind`"},
           {R"({"type":"originRecorded","origin":{"kind":2}})",
            "invalid value: integer `2`, expected variant index 0 <= i < 2"},
           {R"({"type":"originRecorded","origin":"authored"})",
            "invalid type: string \"authored\", expected internally tagged enum PlaybookOrigin"},
           {R"({"type":"originRecorded","origin":null})",
            "invalid type: null, expected internally tagged enum PlaybookOrigin"},
           {R"({"type":"originRecorded","origin":["shipped","v"]})",
            "invalid length 1, expected struct variant PlaybookOrigin::Shipped with 2 elements"},
           {R"(["created","n"])",
            "invalid length 1, expected struct variant WorkflowEvent::Created with 2 elements"},
           {R"(["renamed"])",
            "invalid length 0, expected struct variant WorkflowEvent::Renamed with 1 element"},
           {R"(["bodyEdited"])",
            "invalid length 0, expected struct variant WorkflowEvent::BodyEdited with 1 element"},
           {R"(["columnsSet"])",
            "invalid length 0, expected struct variant WorkflowEvent::ColumnsSet with 1 element"},
           {R"(["originRecorded"])",
            "invalid length 0, expected struct variant WorkflowEvent::OriginRecorded with 1 "
            "element"},
           {R"(["renamed","n","x"])", "invalid length 2, expected 1 element in sequence"},
       }) {
    // Compares the whole message, so wording, backticks and positions all count; the input is
    // printed to show which row failed.
    EXPECT_EQ(error_of(Codec::read(c.text)), c.error) << c.text;
  }
}

}  // namespace
}  // namespace pelr::domain::workflows
