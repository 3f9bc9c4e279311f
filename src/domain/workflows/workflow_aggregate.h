#pragma once

// `WorkflowAggregate`: a workflow's state folded from its stream, what the
// workflow decision works on.
//
// `Created` makes it exist (not deleted) with the event's name and body, no
// columns and the origin `Authored`. A change of name, body or columns sets the
// origin back to `Authored`, so a recorded `Shipped` origin holds only until
// the next such change; `OriginRecorded` sets the origin. `Deleted` sets
// `deleted` and keeps everything else, `exists` included.

#include <string>
#include <vector>

#include "domain/tabular/tabular_column.h"
#include "domain/workflows/playbook_origin.h"
#include "domain/workflows/workflow_event.h"

namespace pelr::domain::workflows {

struct WorkflowAggregate {
  using Codec = WorkflowEventCodec;

  bool exists = false;
  bool deleted = false;
  std::string name;
  std::string body;
  std::vector<tabular::TabularColumn> columns;
  PlaybookOrigin origin = Authored{};

  void apply(const WorkflowEvent& event);

  friend bool operator==(const WorkflowAggregate&, const WorkflowAggregate&) = default;
};

}  // namespace pelr::domain::workflows
