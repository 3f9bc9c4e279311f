#include "host/databases.h"

#include <utility>

#include "host/database_logs.h"
#include "readmodel/database.h"
#include "readmodel/schema.h"
#include "store/database_url.h"
#include "store/open.h"

namespace pelr::host {

Result<std::shared_ptr<store::SqlEventStore>> open_app_event_store(std::string_view url,
                                                                   base::Clock& clock) {
  auto opened = store::open_event_store(url, kEventStoreName, store::kBroadcastCapacity, clock);
  // A PostgreSQL store keeps no log in the data folder.
  if (auto location = store::parse_sqlite_url(url); opened && location) {
    note_database_file(std::move(location->path));
  }
  return opened;
}

Result<base::sqlite::Pool> open_read_pool(std::string_view url, base::Clock& clock) {
  auto location = store::parse_sqlite_url(url);
  if (!location) return std::unexpected(std::move(location.error()));
  auto pool = readmodel::open_read_model_pool(location->path, clock);
  if (!pool) return pool;
  if (auto prepared = readmodel::prepare_read_tables(*pool); !prepared) {
    return std::unexpected(std::move(prepared.error()));
  }
  // A matter's documents are read and kept per matter (the read cache): the
  // extraction of one matter's documents must not drop another's.
  if (auto watched = pool->watch("documents", "matter_id"); !watched) {
    return std::unexpected(std::move(watched.error()));
  }
  note_database_file(std::move(location->path));
  return pool;
}

}  // namespace pelr::host
