/*
 * Opens a store in steps that stop at the first failure: check the name, open the pool, create the
 * schema, then build the store object around the pool.
 */
#include "store/open.h"

#include <string>
#include <utility>

#include "store/errors.h"
#include "store/schema.h"
#include "store/sql_pool.h"
#include "store/store_name.h"

namespace pelr::store {

Result<std::shared_ptr<SqlEventStore>> open_event_store(std::string_view url,
                                                        std::string_view store_name,
                                                        std::size_t broadcast_capacity,
                                                        base::Clock& clock) {
  Result<void> valid = validate_store_name(store_name);
  if (!valid) return fail(valid.error());

  Result<std::unique_ptr<SqlPool>> pool = open_sql_pool(url, clock);
  if (!pool) return fail(database_error(pool.error()));

  SqlDialect dialect = dialect_for_url(url);
  // The pool is only lent here. It moves into the store after success, so on failure the local
  // pointer releases it.
  Result<void> schema = create_event_store_schema(**pool, dialect, store_name);
  // Passed on as it is, unlike the pool's error, which database_error first brings into the
  // store's area.
  if (!schema) return fail(schema.error());
  return std::make_shared<SqlEventStore>(std::string(store_name), dialect, std::move(*pool),
                                         broadcast_capacity, clock);
}

}  // namespace pelr::store
