#include "readmodel/matter_queries.h"

#include "readmodel/query.h"

namespace pelr::readmodel {

Result<std::optional<Matter>> find_matter(const base::sqlite::Pool& pool, const Uuid& matter_id) {
  return query_one(pool, "SELECT * FROM matters WHERE id = ?", {matter_id.to_string()},
                   decode_matter_row);
}

Result<std::vector<Matter>> list_matters(const base::sqlite::Pool& pool) {
  return query_all(pool, "SELECT * FROM matters ORDER BY opened_on DESC", {}, decode_matter_row);
}

}  // namespace pelr::readmodel
