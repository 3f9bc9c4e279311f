#include "host/databases.h"

#include <utility>

#include "base/log.h"
#include "base/sqlite/error.h"
#include "base/sqlite/file_check.h"
#include "host/damaged_database.h"
#include "host/database_logs.h"
#include "host/startup.h"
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

namespace {

Result<base::sqlite::Pool> open_prepared_read_pool(std::string path, base::Clock& clock) {
  auto pool = readmodel::open_read_model_pool(std::move(path), clock);
  if (!pool) return pool;
  if (auto prepared = readmodel::prepare_read_tables(*pool); !prepared) {
    return std::unexpected(std::move(prepared.error()));
  }
  // A matter's documents are read and kept per matter (the read cache): the
  // extraction of one matter's documents must not drop another's.
  if (auto watched = pool->watch("documents", "matter_id"); !watched) {
    return std::unexpected(std::move(watched.error()));
  }
  return pool;
}

}  // namespace

Result<base::sqlite::Pool> open_read_pool(std::string_view url, base::Clock& clock) {
  auto location = store::parse_sqlite_url(url);
  if (!location) return std::unexpected(std::move(location.error()));
  // Looked at alone first: a damaged file is then set aside with its
  // journals as they were, before a connection folds or removes them.
  auto pool = [&]() -> Result<base::sqlite::Pool> {
    auto checked = base::sqlite::check_database_file(location->path);
    if (!checked && base::sqlite::is_damaged_database(checked.error()))
      return fail(checked.error());
    return open_prepared_read_pool(location->path, clock);
  }();
  if (pool) note_database_file(location->path);
  if (pool || !base::sqlite::is_damaged_database(pool.error())) return pool;
  // A failed pool is gone with its connections, so the files may move.
  auto aside = set_aside_database(location->path, UtcTime::from_system(clock.system_now()));
  if (!aside) {
    base::log_error(kStartupLogTarget, "the damaged read-model database could not be set aside",
                    {{"reason", aside.error().message()}});
    return pool;
  }
  base::log_warn(kStartupLogTarget,
                 "the read-model database is damaged or not a database; it was set aside and a "
                 "new one is rebuilt from the event log",
                 {{"set_aside", aside->filename().string()}, {"reason", pool.error().message()}});
  pool = open_prepared_read_pool(location->path, clock);
  if (pool) note_database_file(std::move(location->path));
  return pool;
}

}  // namespace pelr::host
