#pragma once

// The read queries of comparison tables, on the read-model pool.
//
//   find_table             "SELECT * FROM tabular_tables WHERE id = ?", then
//                          "SELECT * FROM tabular_columns WHERE table_id = ?
//                          ORDER BY position ASC": the table with its columns,
//                          or none without a row. The record's id is the one
//                          asked for.
//   list_tables_by_matter  "SELECT id FROM tabular_tables WHERE matter_id = ?
//                          ORDER BY updated_at DESC", then find_table for each
//                          id in turn; a table gone in between is left out
//   load_table_grid        find_table (none: nothing more runs), then every cell
//                          row of the table (no order), then its grid rows by
//                          first_seen, then row_document_id. Row ids and cells are
//                          read independently and returned as stored.
//
// The statements of one call run one after another with no transaction around
// them (on a given connection, inside whatever transaction it holds). Any
// failure ends the call with that error and no partial result.
// Thread-safe: each call on the pool takes a pooled connection of its own.

#include <optional>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "domain/tabular/tabular_grid.h"

namespace pelr::readmodel {

Result<std::optional<domain::tabular::TabularTable>> find_table(const base::sqlite::Pool& pool,
                                                                const Uuid& table_id);
Result<std::vector<domain::tabular::TabularTable>> list_tables_by_matter(
    const base::sqlite::Pool& pool, const Uuid& matter_id);
Result<std::optional<domain::tabular::TabularGrid>> load_table_grid(const base::sqlite::Pool& pool,
                                                                    const Uuid& table_id);

// The same reads on `db`.
Result<std::vector<domain::tabular::TabularTable>> list_tables_by_matter(
    base::sqlite::Connection& db, const Uuid& matter_id);
Result<std::optional<domain::tabular::TabularGrid>> load_table_grid(base::sqlite::Connection& db,
                                                                    const Uuid& table_id);

}  // namespace pelr::readmodel
