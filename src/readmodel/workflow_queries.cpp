/*
 * Runs the workflow read queries through the shared query helpers, with decode_workflow_row
 * turning each row into a Workflow.
 */
#include "readmodel/workflow_queries.h"

#include "readmodel/query.h"

namespace pelr::readmodel {

Result<std::optional<Workflow>> find_workflow(const base::sqlite::Pool& pool,
                                              const Uuid& workflow_id) {
  // The id is bound as to_string text, the form apply_workflow_event writes.
  return query_one(pool, "SELECT * FROM workflows WHERE id = ?", {workflow_id.to_string()},
                   decode_workflow_row);
}

Result<std::vector<Workflow>> list_workflows(const base::sqlite::Pool& pool) {
  return query_all(pool, "SELECT * FROM workflows ORDER BY updated_at DESC", {},
                   decode_workflow_row);
}

}  // namespace pelr::readmodel
