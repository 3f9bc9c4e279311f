/*
 * Loads a table's grid and turns both a failed read and a read that finds no table into an error,
 * so callers test one result before using the grid.
 */
#include "tabular/require_table.h"

#include "readmodel/table_queries.h"
#include "tabular/tabular_errors.h"

namespace pelr::tabular {

Result<domain::tabular::TabularGrid> require_table(const base::sqlite::Pool& read_pool,
                                                   const Uuid& table_id) {
  auto grid = readmodel::load_table_grid(read_pool, table_id);
  if (!grid) return fail(std::move(grid.error()));
  if (!*grid) return fail(table_not_found());
  return std::move(**grid);
}

}  // namespace pelr::tabular
