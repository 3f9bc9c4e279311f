/*
 * Reads comparison tables back from their rows. find_table_on() builds one table with its columns,
 * and both the list and the grid are built on it. The overloads that take a pool only acquire a
 * connection and pass it on, so all statements of one call run on the same connection.
 */
#include "readmodel/table_queries.h"

#include <string>

#include "readmodel/decoding.h"
#include "readmodel/row_steps.h"
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

namespace {

using base::sqlite::Connection;
using base::sqlite::Statement;
using domain::tabular::TabularGrid;
using domain::tabular::TabularTable;

// Reads the parent row, then its columns, and decodes both through one Steps, so the order of the
// take() calls decides which error a damaged table reports.
Result<std::optional<TabularTable>> find_table_on(Connection& db, const Uuid& table_id) {
  const std::string id = table_id.to_string();
  Result<Statement> row = prepare_bound(db, "SELECT * FROM tabular_tables WHERE id = ?", {id});
  if (!row) return fail(row.error());
  Result<bool> found = row->step();
  if (!found) return fail(found.error());
  if (!*found) return std::optional<TabularTable>();

  // The three texts are read before anything is parsed. If created_at is NULL and matter_id is not
  // a valid UUID, the created_at error is returned.
  Steps s;
  std::string matter_id = s.take(text(*row, "matter_id"));
  std::string created_at = s.take(text(*row, "created_at"));
  std::string updated_at = s.take(text(*row, "updated_at"));
  // Returning here keeps a bad text column ahead of any error from the columns query.
  if (s.failed()) return std::move(s).error();
  // The first statement stays on its row while this one runs, because name is still to be read
  // from it.
  Result<Statement> columns = prepare_bound(
      db, "SELECT * FROM tabular_columns WHERE table_id = ? ORDER BY position ASC", {id});
  if (!columns) return fail(columns.error());
  TabularTable table;
  table.id = table_id;
  // Columns are decoded first, so a bad column row is reported ahead of a malformed matter_id,
  // name or instant.
  table.columns = s.take(decode_rows(*columns, decode_tabular_column_row));
  table.matter_id = s.take(Uuid::parse(matter_id));
  table.name = s.take(text(*row, "name"));
  table.created_at = s.take(instant(created_at));
  table.updated_at = s.take(instant(updated_at));
  if (s.failed()) return std::move(s).error();
  return std::optional<TabularTable>(std::move(table));
}

// Fixes the column name so that decode_rows can call it with the row alone.
Result<std::string> id_text(const Statement& row) {
  return text(row, "id");
}

}  // namespace

Result<std::optional<TabularTable>> find_table(const base::sqlite::Pool& pool,
                                               const Uuid& table_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  return find_table_on(**db, table_id);
}

Result<std::vector<TabularTable>> list_tables_by_matter(const base::sqlite::Pool& pool,
                                                        const Uuid& matter_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  return list_tables_by_matter(**db, matter_id);
}

Result<std::vector<TabularTable>> list_tables_by_matter(Connection& db, const Uuid& matter_id) {
  // The ids are collected in full inside the block, so the query is finished and destroyed before
  // the lookups below run their own statements on the same connection.
  Result<std::vector<std::string>> ids;
  {
    Result<Statement> query = prepare_bound(
        db, "SELECT id FROM tabular_tables WHERE matter_id = ? ORDER BY updated_at DESC",
        {matter_id.to_string()});
    if (!query) return fail(query.error());
    ids = decode_rows(*query, id_text);
  }
  if (!ids) return fail(ids.error());
  std::vector<TabularTable> tables;
  for (const std::string& id : *ids) {
    // One malformed id ends the whole list with its error; it is not skipped.
    Result<Uuid> table_id = Uuid::parse(id);
    if (!table_id) return fail(table_id.error());
    Result<std::optional<TabularTable>> table = find_table_on(db, *table_id);
    if (!table) return fail(table.error());
    if (*table) tables.push_back(std::move(**table));
  }
  return tables;
}

Result<std::optional<TabularGrid>> load_table_grid(const base::sqlite::Pool& pool,
                                                   const Uuid& table_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  return load_table_grid(**db, table_id);
}

Result<std::optional<TabularGrid>> load_table_grid(Connection& db, const Uuid& table_id) {
  Result<std::optional<TabularTable>> table = find_table_on(db, table_id);
  if (!table) return fail(table.error());
  // An unknown table gives none, while a table without cells or rows gives a grid whose lists are
  // empty.
  if (!*table) return std::optional<TabularGrid>();
  const std::string id = table_id.to_string();

  TabularGrid grid;
  grid.table = std::move(**table);
  Result<Statement> cells_query =
      prepare_bound(db, "SELECT * FROM tabular_cells WHERE table_id = ?", {id});
  if (!cells_query) return fail(cells_query.error());
  auto cells = decode_rows(*cells_query, decode_tabular_cell_row);
  if (!cells) return fail(cells.error());
  grid.cells = std::move(*cells);

  // Ordering by row_document_id as well settles ties: two documents with the same first_seen come
  // back in the same order on each read.
  Result<Statement> rows_query =
      prepare_bound(db,
                    "SELECT row_document_id FROM tabular_rows\n"
                    "         WHERE table_id = ?\n"
                    "         ORDER BY first_seen ASC, row_document_id ASC",
                    {id});
  if (!rows_query) return fail(rows_query.error());
  auto row_ids = decode_rows(*rows_query, decode_row_document_id);
  if (!row_ids) return fail(row_ids.error());
  grid.row_document_ids = std::move(*row_ids);
  return std::optional<TabularGrid>(std::move(grid));
}

}  // namespace pelr::readmodel
