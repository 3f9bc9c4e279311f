#include "readmodel/matter_queries.h"

#include "readmodel/decoding.h"
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

Result<std::optional<Matter>> find_matter(const base::sqlite::Pool& pool, const Uuid& matter_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<base::sqlite::Statement> query =
      prepare_bound(**db, "SELECT * FROM matters WHERE id = ?", {matter_id.to_string()});
  if (!query) return fail(query.error());
  return decode_first(*query, decode_matter_row);
}

Result<std::vector<Matter>> list_matters(const base::sqlite::Pool& pool) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<base::sqlite::Statement> query =
      prepare_bound(**db, "SELECT * FROM matters ORDER BY opened_on DESC", {});
  if (!query) return fail(query.error());
  return decode_rows(*query, decode_matter_row);
}

}  // namespace pelr::readmodel
