/*
 * Holds the table that maps each workflow event to its stored type text and fields, used for both
 * reading and writing.
 */
#include "domain/workflows/workflow_event.h"

namespace pelr::domain::workflows {

using namespace pelr::json;

// The unnamed pointer is not read; its type alone selects this overload. Stored events carry these
// tag and field texts, so a changed text would no longer match them.
const TaggedEnum<WorkflowEvent>& event_shape(const WorkflowEvent*) {
  static const TaggedEnum<WorkflowEvent> e{
      {.name = "WorkflowEvent"},
      variant<Created>("created", "Created", field("name", &Created::name),
                       field("body", &Created::body)),
      variant<Renamed>("renamed", "Renamed", field("name", &Renamed::name)),
      variant<BodyEdited>("bodyEdited", "BodyEdited", field("body", &BodyEdited::body)),
      variant<ColumnsSet>("columnsSet", "ColumnsSet", field("columns", &ColumnsSet::columns)),
      variant<OriginRecorded>("originRecorded", "OriginRecorded",
                              field("origin", &OriginRecorded::origin)),
      variant<Deleted>("deleted", "Deleted"),
  };
  return e;
}

}  // namespace pelr::domain::workflows
