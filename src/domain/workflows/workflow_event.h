#pragma once

// `WorkflowEvent`: every change to a workflow (a playbook: a name, a body and
// a column list a table can be started from), in the stream
// workflow_stream_id(id) with the aggregate kind "workflow".
//
// Stored JSON, "type" first, fields in declared order, none optional:
//   {"type":"created","name":...,"body":...}
//   {"type":"renamed","name":...}
//   {"type":"bodyEdited","body":...}
//   {"type":"columnsSet","columns":[{"id":...,"name":...,"prompt":...,"format":...}]}
//   {"type":"originRecorded","origin":{"kind":"authored"}}
//   {"type":"deleted"}                      no time; every other key is skipped
// The reader tests no length or emptiness: the limits belong to the decision.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/tagged.h"
#include "domain/event_codec.h"
#include "domain/tabular/tabular_column.h"
#include "domain/workflows/playbook_origin.h"

namespace pelr::domain::workflows {

struct Created {
  std::string name;
  std::string body;

  friend bool operator==(const Created&, const Created&) = default;
};

struct Renamed {
  std::string name;

  friend bool operator==(const Renamed&, const Renamed&) = default;
};

struct BodyEdited {
  std::string body;

  friend bool operator==(const BodyEdited&, const BodyEdited&) = default;
};

// The whole column list, replaced in this order.
struct ColumnsSet {
  std::vector<tabular::TabularColumn> columns;

  friend bool operator==(const ColumnsSet&, const ColumnsSet&) = default;
};

struct OriginRecorded {
  PlaybookOrigin origin;

  friend bool operator==(const OriginRecorded&, const OriginRecorded&) = default;
};

struct Deleted {
  friend bool operator==(const Deleted&, const Deleted&) = default;
};

using WorkflowEvent =
    std::variant<Created, Renamed, BodyEdited, ColumnsSet, OriginRecorded, Deleted>;

// The tagged JSON shape the store reads and writes (see above).
const json::TaggedEnum<WorkflowEvent>& event_shape(const WorkflowEvent*);

using WorkflowEventCodec = JsonEventCodec<WorkflowEvent, "workflow">;

}  // namespace pelr::domain::workflows
