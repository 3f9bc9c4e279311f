#pragma once

// The grid of a table that must exist: load_table_grid on the read-model
// pool, with "table not found" when no table has the id (also one deleted
// with its matter) and a read failure's own text otherwise.
//
// Blocking; any thread.

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "domain/tabular/tabular_grid.h"

namespace pelr::tabular {

Result<domain::tabular::TabularGrid> require_table(const base::sqlite::Pool& read_pool,
                                                   const Uuid& table_id);

}  // namespace pelr::tabular
