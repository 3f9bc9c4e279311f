/*
 * Opens the read-model pool with synchronous set to NORMAL and the other options left at their
 * defaults.
 */
#include "readmodel/database.h"

#include <utility>

namespace pelr::readmodel {

Result<base::sqlite::Pool> open_read_model_pool(std::string path, base::Clock& clock) {
  base::sqlite::PoolOptions options;
  options.path = std::move(path);
  options.connection.synchronous = base::sqlite::Synchronous::kNormal;
  return base::sqlite::Pool::open(std::move(options), clock);
}

}  // namespace pelr::readmodel
