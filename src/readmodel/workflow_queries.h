#pragma once

// The read queries of workflows, on the read-model pool.
//
//   find_workflow   "SELECT * FROM workflows WHERE id = ?": the workflow, or
//                   none (never created, or deleted)
//   list_workflows  "SELECT * FROM workflows ORDER BY updated_at DESC": every
//                   workflow, the most recently changed first (no second key)
//
// Rows decode as decode_workflow_row says (decoding.h); the listing fails as a
// whole at its first bad row. A failure is one error value with the failing
// layer's message unchanged. Thread-safe: each call takes a pooled connection.

#include <optional>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "readmodel/records.h"

namespace pelr::readmodel {

Result<std::optional<Workflow>> find_workflow(const base::sqlite::Pool& pool,
                                              const Uuid& workflow_id);
Result<std::vector<Workflow>> list_workflows(const base::sqlite::Pool& pool);

}  // namespace pelr::readmodel
