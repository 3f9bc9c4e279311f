#include "readmodel/workflow_queries.h"

#include "readmodel/decoding.h"
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

Result<std::optional<Workflow>> find_workflow(const base::sqlite::Pool& pool,
                                              const Uuid& workflow_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<base::sqlite::Statement> query =
      prepare_bound(**db, "SELECT * FROM workflows WHERE id = ?", {workflow_id.to_string()});
  if (!query) return fail(query.error());
  return decode_first(*query, decode_workflow_row);
}

Result<std::vector<Workflow>> list_workflows(const base::sqlite::Pool& pool) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<base::sqlite::Statement> query =
      prepare_bound(**db, "SELECT * FROM workflows ORDER BY updated_at DESC", {});
  if (!query) return fail(query.error());
  return decode_rows(*query, decode_workflow_row);
}

}  // namespace pelr::readmodel
