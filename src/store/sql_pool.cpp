/*
 * Chooses the database by the URL's scheme through dialect_for_url, and passes on the chosen
 * opener's pool or error.
 */
#include "store/sql_pool.h"

#include "store/dialect.h"

namespace pelr::store {

Result<std::unique_ptr<SqlPool>> open_sql_pool(std::string_view url, base::Clock& clock) {
  return dialect_for_url(url) == SqlDialect::kPostgres ? open_postgres_pool(url, clock)
                                                       : open_sqlite_pool(url, clock);
}

}  // namespace pelr::store
