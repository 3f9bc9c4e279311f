#include "readmodel/table_queries.h"

#include <string>

#include "base/utc_time.h"
#include "readmodel/decoding.h"
#include "readmodel/sql_values.h"
#include "store/row_columns.h"

namespace pelr::readmodel {

namespace {

using base::sqlite::Connection;
using base::sqlite::Statement;
using domain::tabular::TabularGrid;
using domain::tabular::TabularTable;

Result<std::optional<TabularTable>> find_table_on(Connection& db, const Uuid& table_id) {
  const std::string id = table_id.to_string();
  Result<Statement> row = prepare_bound(db, "SELECT * FROM tabular_tables WHERE id = ?", {id});
  if (!row) return fail(row.error());
  Result<bool> found = row->step();
  if (!found) return fail(found.error());
  if (!*found) return std::optional<TabularTable>();

  Result<std::string> matter_id = store::text_column(*row, "matter_id");
  if (!matter_id) return fail(matter_id.error());
  Result<std::string> created_at = store::text_column(*row, "created_at");
  if (!created_at) return fail(created_at.error());
  Result<std::string> updated_at = store::text_column(*row, "updated_at");
  if (!updated_at) return fail(updated_at.error());

  Result<Statement> columns_query = prepare_bound(
      db, "SELECT * FROM tabular_columns WHERE table_id = ? ORDER BY position ASC", {id});
  if (!columns_query) return fail(columns_query.error());
  auto columns = decode_rows(*columns_query, decode_tabular_column_row);
  if (!columns) return fail(columns.error());

  TabularTable table;
  table.id = table_id;
  Result<Uuid> matter = Uuid::parse(*matter_id);
  if (!matter) return fail(matter.error());
  table.matter_id = *matter;
  Result<std::string> name = store::text_column(*row, "name");
  if (!name) return fail(name.error());
  table.name = std::move(*name);
  table.columns = std::move(*columns);
  Result<UtcTime> created = UtcTime::parse_rfc3339_strict(*created_at);
  if (!created) return fail(created.error());
  table.created_at = *created;
  Result<UtcTime> updated = UtcTime::parse_rfc3339_strict(*updated_at);
  if (!updated) return fail(updated.error());
  table.updated_at = *updated;
  return std::optional<TabularTable>(std::move(table));
}

Result<std::string> id_text(const Statement& row) {
  return store::text_column(row, "id");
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
  Result<std::vector<std::string>> ids;
  {
    Result<Statement> query = prepare_bound(
        **db, "SELECT id FROM tabular_tables WHERE matter_id = ? ORDER BY updated_at DESC",
        {matter_id.to_string()});
    if (!query) return fail(query.error());
    ids = decode_rows(*query, id_text);
  }
  if (!ids) return fail(ids.error());
  std::vector<TabularTable> tables;
  for (const std::string& id : *ids) {
    Result<Uuid> table_id = Uuid::parse(id);
    if (!table_id) return fail(table_id.error());
    Result<std::optional<TabularTable>> table = find_table_on(**db, *table_id);
    if (!table) return fail(table.error());
    if (*table) tables.push_back(std::move(**table));
  }
  return tables;
}

Result<std::optional<TabularGrid>> load_table_grid(const base::sqlite::Pool& pool,
                                                   const Uuid& table_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<std::optional<TabularTable>> table = find_table_on(**db, table_id);
  if (!table) return fail(table.error());
  if (!*table) return std::optional<TabularGrid>();
  const std::string id = table_id.to_string();

  TabularGrid grid;
  grid.table = std::move(**table);
  Result<Statement> cells_query =
      prepare_bound(**db, "SELECT * FROM tabular_cells WHERE table_id = ?", {id});
  if (!cells_query) return fail(cells_query.error());
  auto cells = decode_rows(*cells_query, decode_tabular_cell_row);
  if (!cells) return fail(cells.error());
  grid.cells = std::move(*cells);

  Result<Statement> rows_query =
      prepare_bound(**db,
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
