// The rebuild of every read table from the event log, which runs at every
// launch: its cost must follow the size of the log and stay small.
//
// The log is seeded once per size with the mix of a busy workspace
// (mixed_log.h). Reported: events applied per second, and the peak growth of
// the resident size during one rebuild.
//
// The baseline, in the same run: a plain copy of the same event rows, read in one
// query and inserted one by one into a fresh database with the read model's
// settings (WAL, synchronous=NORMAL) in one transaction. The rebuild's rate read
// as a share of the copy's is what the replay costs beyond moving the bytes.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/sqlite/pool.h"
#include "documents_peak_memory.h"
#include "mixed_log.h"
#include "readmodel/database.h"
#include "readmodel/rebuild.h"
#include "readmodel/schema.h"
#include "store/event_store.h"

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelr-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct Workspace {
  TempFolder folder;
  std::shared_ptr<pelr::store::SqlEventStore> store;
  std::unique_ptr<pelr::base::sqlite::Pool> pool;
  std::uint64_t events = 0;
};

// The seeded workspace of at least `events` events, made once per size.
Workspace& workspace(std::uint64_t events) {
  static std::map<std::uint64_t, std::unique_ptr<Workspace>> made;
  std::unique_ptr<Workspace>& w = made[events];
  if (w) return *w;
  w = std::make_unique<Workspace>();
  auto store = pelr::store::open_event_store(
      "sqlite://" + w->folder.file("pellarion-events.sqlite3") + "?mode=rwc", "pellarion",
      pelr::store::kBroadcastCapacity);
  if (!store) throw std::runtime_error(store.error().message());
  w->store = *store;
  w->events = pelr::bench::seed_mixed_log(*w->store, events);
  auto pool = pelr::readmodel::open_read_model_pool(w->folder.file("pellarion.sqlite3"));
  if (!pool) throw std::runtime_error(pool.error().message());
  w->pool = std::make_unique<pelr::base::sqlite::Pool>(*pool);
  if (auto prepared = pelr::readmodel::prepare_read_tables(*w->pool); !prepared) {
    throw std::runtime_error(prepared.error().message());
  }
  return *w;
}

void BM_RebuildFromLog(benchmark::State& state) {
  Workspace& w = workspace(static_cast<std::uint64_t>(state.range(0)));
  std::uint64_t applied = 0;
  for (auto _ : state) {
    auto rebuilt = pelr::readmodel::rebuild_projections(*w.store, *w.pool);
    if (!rebuilt) {
      state.SkipWithError(rebuilt.error().message().c_str());
      return;
    }
    applied = *rebuilt;
  }
  state.counters["events"] = static_cast<double>(applied);
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(applied) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = pelr::bench::peak_extra_mib(
      [&] { benchmark::DoNotOptimize(pelr::readmodel::rebuild_projections(*w.store, *w.pool)); });
}
// Copies every event row of the workspace's log into a fresh database; the
// number of rows copied.
std::uint64_t copy_rows(const Workspace& w, const std::string& target) {
  std::filesystem::remove(target);
  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  sqlite3_open_v2(w.folder.file("pellarion-events.sqlite3").c_str(), &from, SQLITE_OPEN_READONLY,
                  nullptr);
  sqlite3_open(target.c_str(), &to);
  sqlite3_exec(to, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
  sqlite3_exec(to,
               "CREATE TABLE events (id TEXT PRIMARY KEY, correlation_id TEXT, causation_id "
               "TEXT, stream_id TEXT NOT NULL, version INTEGER NOT NULL, name TEXT NOT NULL, "
               "data TEXT NOT NULL, metadata TEXT, created_utc TEXT NOT NULL)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  sqlite3_prepare_v2(from,
                     "SELECT id, correlation_id, causation_id, stream_id, version, name, data, "
                     "metadata, created_utc FROM pellarion_events",
                     -1, &read, nullptr);
  sqlite3_prepare_v2(to, "INSERT INTO events VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &write,
                     nullptr);
  sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);
  std::uint64_t copied = 0;
  while (sqlite3_step(read) == SQLITE_ROW) {
    for (int c = 0; c < 9; ++c) {
      if (sqlite3_column_type(read, c) == SQLITE_NULL) {
        sqlite3_bind_null(write, c + 1);
      } else if (c == 4) {
        sqlite3_bind_int64(write, c + 1, sqlite3_column_int64(read, c));
      } else {
        sqlite3_bind_text(write, c + 1, reinterpret_cast<const char*>(sqlite3_column_text(read, c)),
                          sqlite3_column_bytes(read, c), SQLITE_TRANSIENT);
      }
    }
    sqlite3_step(write);
    sqlite3_reset(write);
    ++copied;
  }
  sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(read);
  sqlite3_finalize(write);
  sqlite3_close(from);
  sqlite3_close(to);
  return copied;
}

void BM_PlainCopyOfLog(benchmark::State& state) {
  Workspace& w = workspace(static_cast<std::uint64_t>(state.range(0)));
  const std::string target = w.folder.file("copy.sqlite3");
  std::uint64_t copied = 0;
  for (auto _ : state) copied = copy_rows(w, target);
  state.counters["events"] = static_cast<double>(copied);
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(copied) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCopyOfLog)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK(BM_RebuildFromLog)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
