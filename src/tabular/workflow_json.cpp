/*
 * Maps the members of Workflow to their JSON names through one shared record.
 */
#include "tabular/workflow_json.h"

#include "domain/workflows/playbook_origin.h"

namespace pelr::json {

using pelr::readmodel::Workflow;

const Record<Workflow>& Codec<Workflow>::shape() {
  // Built on the first call, which C++ guards when several threads arrive together, and kept until
  // exit so the returned reference stays valid.
  static const Record<Workflow> r{"Workflow",
                                  field("id", &Workflow::id),
                                  field("name", &Workflow::name),
                                  field("body", &Workflow::body),
                                  field("columns", &Workflow::columns),
                                  field("origin", &Workflow::origin),
                                  field("createdAt", &Workflow::created_at),
                                  field("updatedAt", &Workflow::updated_at)};
  return r;
}

}  // namespace pelr::json
