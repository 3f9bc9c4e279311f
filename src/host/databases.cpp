#include "host/databases.h"

#include <utility>

#include "base/log.h"
#include "base/sqlite/error.h"
#include "base/sqlite/file_check.h"
#include "host/damage_record.h"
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

// Moves the damaged file at `path` aside with its journals, says so, and opens
// and prepares a new one in its place. Only while no connection has it open.
Result<base::sqlite::Pool> set_aside_and_open_anew(const std::string& path, std::string_view reason,
                                                   base::Clock& clock, const Error& failure) {
  auto aside = set_aside_database(path, UtcTime::from_system(clock.system_now()));
  if (!aside) {
    base::log_error(kStartupLogTarget, "the damaged read-model database could not be set aside",
                    {{"reason", aside.error().message()}});
    return fail(failure);
  }
  base::log_warn(kStartupLogTarget,
                 "the read-model database is damaged or not a database; it was set aside and a "
                 "new one is rebuilt from the event log",
                 {{"set_aside", aside->filename().string()}, {"reason", reason}});
  auto pool = open_prepared_read_pool(path, clock);
  if (pool) note_database_file(path);
  return pool;
}

Result<std::string> read_model_path(std::string_view url) {
  auto location = store::parse_sqlite_url(url);
  if (!location) return fail(std::move(location.error()));
  return std::move(location->path);
}

}  // namespace

Result<base::sqlite::Pool> open_read_pool(std::string_view url, base::Clock& clock) {
  auto path = read_model_path(url);
  if (!path) return fail(std::move(path.error()));
  // Damage met while the last session ran, wherever it lies.
  if (std::optional<std::string> recorded = recorded_damage(*path)) {
    auto pool = set_aside_and_open_anew(*path, *recorded, clock,
                                        Error(base::sqlite::SqliteError::kFailed, *recorded));
    if (pool) remove_damage_record(*path);
    return pool;
  }
  // Looked at alone first: a damaged file is then set aside with its
  // journals as they were, before a connection folds or removes them.
  auto pool = [&]() -> Result<base::sqlite::Pool> {
    auto checked = base::sqlite::check_database_file(*path);
    if (!checked && base::sqlite::is_damaged_database(checked.error()))
      return fail(checked.error());
    return open_prepared_read_pool(*path, clock);
  }();
  if (pool) note_database_file(*path);
  if (pool || !base::sqlite::is_damaged_database(pool.error())) return pool;
  // A failed pool is gone with its connections, so the files may move.
  return set_aside_and_open_anew(*path, pool.error().message(), clock, pool.error());
}

Result<base::sqlite::Pool> repair_read_pool(const base::sqlite::Pool& damaged, std::string_view url,
                                            base::Clock& clock) {
  auto path = read_model_path(url);
  if (!path) return fail(std::move(path.error()));
  // The last connection to close folds its log into the file and removes the
  // log by name: it must be done before a new file takes the name.
  damaged.close();
  const std::string reason = damaged.damage().reason();
  return set_aside_and_open_anew(*path, reason, clock,
                                 Error(base::sqlite::SqliteError::kFailed, reason));
}

void record_read_model_damage(const base::sqlite::Pool& pool, std::string_view url) {
  auto path = read_model_path(url);
  if (!path) return;
  pool.damage().on_found([path = std::move(*path)](const std::string& reason) {
    base::log_warn(kStartupLogTarget,
                   "the read-model database is damaged; it is set aside and rebuilt from the "
                   "event log at the next launch",
                   {{"reason", reason}});
    if (auto recorded = record_damage(path, reason); !recorded) {
      base::log_error(kStartupLogTarget, "the read model's damage could not be noted",
                      {{"reason", recorded.error().message()}});
    }
  });
}

}  // namespace pelr::host
