// The rebuild of every read table from the event log, which runs at every
// launch: its cost must follow the size of the log and stay small.
//
// The log is seeded once per size with the mix of a busy workspace
// (mixed_log.h). Reported: events applied per second (the rebuild with the
// checkpoints after it), and the peak growth of
// the resident size during the first rebuild of the workspace (as at a
// launch, before anything has warmed the allocator).
//
// The baseline, in the same run, does the rebuild's work without the replay: it
// reads every event row of the log and parses its `data` and `metadata` JSON
// with a plain library (nlohmann::json), as any program that turns events into
// rows must, then empties the read tables and writes into them exactly the rows
// the rebuild leaves there (every table, with its indexes), in one transaction
// on a database with the read model's settings (WAL, synchronous=NORMAL, and
// for the run the rebuild's secure_delete=FAST and 16 MiB of page cache; one
// checkpoint at the end, which empties the log). The rebuild is timed with the
// two checkpoint passes the projection actor runs after it (the copy, then the
// emptying of the log), so both copy the same pages into the database file and
// leave an empty log. The rebuild's rate read as a share of the copy's is what the replay
// costs beyond moving the bytes and reading the JSON. (Until 18 Dec 2026 the
// copy read the rows without parsing them, a baseline that did less than any
// replay can; BM_PlainCopyOfLog still reports that copy's time beside, as
// unparsed_copy_ms.) The rebuild decodes on two more threads; so that the share
// measures work rather than cores, BM_RebuildShareOfPlainCopy runs both on one
// CPU, alternating which goes first (counter share_of_copy: the rebuild's rate
// over the copy's; goal at least 1.0; share_of_unparsed_copy: the same against
// the copy that does not parse the JSON).

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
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
  int rebuilds = 0;  // rebuilds run so far on this workspace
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

// The launch's rebuild and the two checkpoint passes the projection actor
// runs after it.
pelr::Result<std::uint64_t> rebuild_and_checkpoint(Workspace& w) {
  pelr::Result<std::uint64_t> rebuilt = pelr::readmodel::rebuild_projections(*w.store, *w.pool);
  if (!rebuilt) return rebuilt;
  auto own = pelr::readmodel::open_checkpoint_connection(*w.pool);
  if (!own) return std::unexpected(own.error());
  if (auto copied = pelr::readmodel::copy_rebuild_into_file(*own); !copied) {
    return std::unexpected(copied.error());
  }
  if (auto emptied = pelr::readmodel::empty_log_after_rebuild(*own); !emptied) {
    return std::unexpected(emptied.error());
  }
  return rebuilt;
}

void BM_RebuildFromLog(benchmark::State& state) {
  Workspace& w = workspace(static_cast<std::uint64_t>(state.range(0)));
  std::uint64_t applied = 0;
  double first_peak_mib = -1;
  for (auto _ : state) {
    pelr::Result<std::uint64_t> rebuilt = 0;
    const auto rebuild = [&] { rebuilt = rebuild_and_checkpoint(w); };
    if (w.rebuilds++ == 0) {
      first_peak_mib = pelr::bench::peak_extra_mib(rebuild);
    } else {
      rebuild();
    }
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
  // Only this benchmark's first run of the workspace is a launch's first.
  if (first_peak_mib >= 0) state.counters["first_run_peak_MiB"] = first_peak_mib;
}
// First of all, so that its first rebuild of each workspace is the first.
BENCHMARK(BM_RebuildFromLog)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One value of a read-table row, as SQLite stores it.
struct Cell {
  int type = SQLITE_NULL;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text or blob
};

// The read tables as a rebuild leaves them: the statements that make each
// table and index, and every row of every table.
struct ReadTables {
  struct Table {
    std::string name;
    std::vector<std::vector<Cell>> rows;
  };
  std::vector<std::string> schema;
  std::vector<Table> tables;
  std::uint64_t rows = 0;
};

std::vector<std::string> strings_of(sqlite3* db, const char* sql) {
  std::vector<std::string> out;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  }
  sqlite3_finalize(statement);
  return out;
}

// The workspace's read tables after a rebuild.
const ReadTables& rebuilt_tables(Workspace& w) {
  static std::map<const Workspace*, ReadTables> made;
  auto found = made.find(&w);
  if (found != made.end()) return found->second;
  if (auto rebuilt = rebuild_and_checkpoint(w); !rebuilt) {
    throw std::runtime_error(rebuilt.error().message());
  }
  ++w.rebuilds;
  ReadTables tables;
  sqlite3* db = nullptr;
  sqlite3_open_v2(w.folder.file("pellarion.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  tables.schema = strings_of(db,
                             "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT "
                             "LIKE 'sqlite_%' ORDER BY type = 'index', rowid");
  for (const std::string& name :
       strings_of(db,
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                  "'sqlite_%' ORDER BY rowid")) {
    ReadTables::Table table{name, {}};
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &read, nullptr);
    while (sqlite3_step(read) == SQLITE_ROW) {
      std::vector<Cell> row(static_cast<std::size_t>(sqlite3_column_count(read)));
      for (int c = 0; c < sqlite3_column_count(read); ++c) {
        Cell& cell = row[static_cast<std::size_t>(c)];
        cell.type = sqlite3_column_type(read, c);
        if (cell.type == SQLITE_INTEGER) cell.integer = sqlite3_column_int64(read, c);
        if (cell.type == SQLITE_FLOAT) cell.real = sqlite3_column_double(read, c);
        if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
          const void* bytes = cell.type == SQLITE_TEXT
                                  ? static_cast<const void*>(sqlite3_column_text(read, c))
                                  : sqlite3_column_blob(read, c);
          cell.bytes.assign(static_cast<const char*>(bytes),
                            static_cast<std::size_t>(sqlite3_column_bytes(read, c)));
        }
      }
      table.rows.push_back(std::move(row));
    }
    sqlite3_finalize(read);
    tables.rows += table.rows.size();
    tables.tables.push_back(std::move(table));
  }
  sqlite3_close(db);
  return made.emplace(&w, std::move(tables)).first->second;
}

// The baseline's database: the read tables' schema, holding the rows of the
// copy before (as the read model holds the last launch's rows).
sqlite3* open_copy_target(const Workspace& w, const ReadTables& tables) {
  const std::string target = w.folder.file("copy.sqlite3");
  sqlite3* to = nullptr;
  const bool fresh = !std::filesystem::exists(target);
  sqlite3_open_v2(target.c_str(), &to,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(to,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA secure_delete=FAST; "
               "PRAGMA cache_size=-16384;",
               nullptr, nullptr, nullptr);
  if (fresh) {
    for (const std::string& sql : tables.schema) {
      sqlite3_exec(to, sql.c_str(), nullptr, nullptr, nullptr);
    }
  }
  return to;
}

// Whether the copy parses each event's JSON, as a replay must, or only reads
// the rows' bytes (the copy before 18 Dec 2026).
enum class EventJson { kParsed, kUnparsed };

// The JSON text of column `c` parsed, when the column holds one.
void parse_json_column(sqlite3_stmt* read, int c) {
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(read, c));
  if (text == nullptr) return;
  nlohmann::json parsed =
      nlohmann::json::parse(text, text + sqlite3_column_bytes(read, c), nullptr, false);
  benchmark::DoNotOptimize(parsed);
}

// Reads every event row of the log, then replaces the rows of every read
// table with the rebuild's; the number of rows written.
std::uint64_t copy_rows(const Workspace& w, const ReadTables& tables,
                        EventJson json = EventJson::kParsed) {
  sqlite3* from = nullptr;
  sqlite3_open_v2(w.folder.file("pellarion-events.sqlite3").c_str(), &from,
                  SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* read = nullptr;
  sqlite3_prepare_v2(from,
                     "SELECT id, correlation_id, causation_id, stream_id, version, name, data, "
                     "metadata, created_utc FROM pellarion_events ORDER BY rowid",
                     -1, &read, nullptr);
  std::size_t bytes_read = 0;
  while (sqlite3_step(read) == SQLITE_ROW) {
    for (int c = 0; c < 9; ++c) {
      bytes_read += sqlite3_column_text(read, c) != nullptr
                        ? static_cast<std::size_t>(sqlite3_column_bytes(read, c))
                        : 0;
    }
    if (json == EventJson::kParsed) {
      parse_json_column(read, 6);  // data
      parse_json_column(read, 7);  // metadata
    }
  }
  benchmark::DoNotOptimize(bytes_read);
  sqlite3_finalize(read);
  sqlite3_close(from);

  sqlite3* to = open_copy_target(w, tables);
  sqlite3_wal_autocheckpoint(to, 0);
  sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);
  std::uint64_t written = 0;
  for (const ReadTables::Table& table : tables.tables) {
    sqlite3_exec(to, ("DELETE FROM \"" + table.name + "\"").c_str(), nullptr, nullptr, nullptr);
    if (table.rows.empty()) continue;
    std::string insert = "INSERT INTO \"" + table.name + "\" VALUES (";
    for (std::size_t c = 0; c < table.rows.front().size(); ++c) insert += c == 0 ? "?" : ", ?";
    insert += ")";
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(to, insert.c_str(), -1, &write, nullptr);
    for (const std::vector<Cell>& row : table.rows) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        const Cell& cell = row[c];
        const int at = static_cast<int>(c) + 1;
        switch (cell.type) {
          case SQLITE_INTEGER:
            sqlite3_bind_int64(write, at, cell.integer);
            break;
          case SQLITE_FLOAT:
            sqlite3_bind_double(write, at, cell.real);
            break;
          case SQLITE_TEXT:
            sqlite3_bind_text(write, at, cell.bytes.data(), static_cast<int>(cell.bytes.size()),
                              SQLITE_STATIC);
            break;
          case SQLITE_BLOB:
            sqlite3_bind_blob(write, at, cell.bytes.data(), static_cast<int>(cell.bytes.size()),
                              SQLITE_STATIC);
            break;
          default:
            sqlite3_bind_null(write, at);
        }
      }
      sqlite3_step(write);
      sqlite3_reset(write);
      ++written;
    }
    sqlite3_finalize(write);
  }
  sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_wal_checkpoint_v2(to, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_close(to);
  return written;
}

double seconds_of(const auto& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainCopyOfLog(benchmark::State& state) {
  Workspace& w = workspace(static_cast<std::uint64_t>(state.range(0)));
  const ReadTables& tables = rebuilt_tables(w);
  std::uint64_t copied = 0;
  double unparsed_seconds = 0;
  for (auto _ : state) {
    copied = copy_rows(w, tables);
    state.PauseTiming();
    unparsed_seconds += seconds_of([&] { copy_rows(w, tables, EventJson::kUnparsed); });
    state.ResumeTiming();
  }
  state.counters["unparsed_copy_ms"] =
      unparsed_seconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["events"] = static_cast<double>(w.events);
  state.counters["rows"] = static_cast<double>(copied);
  state.counters["tables"] = static_cast<double>(tables.tables.size());
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(w.events) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// Keeps the calling thread, and every thread it starts meanwhile, on the CPU
// it runs on now.
class OnOneCpu {
 public:
  OnOneCpu() {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OnOneCpu() { sched_setaffinity(0, sizeof before_, &before_); }
  OnOneCpu(const OnOneCpu&) = delete;
  OnOneCpu& operator=(const OnOneCpu&) = delete;

 private:
  cpu_set_t before_;
};

void BM_RebuildShareOfPlainCopy(benchmark::State& state) {
  Workspace& w = workspace(static_cast<std::uint64_t>(state.range(0)));
  const ReadTables& tables = rebuilt_tables(w);
  OnOneCpu pinned;
  double rebuild_seconds = 0;
  double copy_seconds = 0;
  double unparsed_seconds = 0;
  bool rebuild_first = true;
  for (auto _ : state) {
    pelr::Result<std::uint64_t> rebuilt = 0;
    const auto rebuild = [&] { rebuilt = rebuild_and_checkpoint(w); };
    const auto copy = [&] { benchmark::DoNotOptimize(copy_rows(w, tables)); };
    const auto unparsed_copy = [&] {
      benchmark::DoNotOptimize(copy_rows(w, tables, EventJson::kUnparsed));
    };
    double this_rebuild = 0;
    if (rebuild_first) {
      this_rebuild = seconds_of(rebuild);
      copy_seconds += seconds_of(copy);
      unparsed_seconds += seconds_of(unparsed_copy);
    } else {
      unparsed_seconds += seconds_of(unparsed_copy);
      copy_seconds += seconds_of(copy);
      this_rebuild = seconds_of(rebuild);
    }
    rebuild_first = !rebuild_first;
    if (!rebuilt) {
      state.SkipWithError(rebuilt.error().message().c_str());
      return;
    }
    rebuild_seconds += this_rebuild;
    state.SetIterationTime(this_rebuild);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["rebuild_ms"] = rebuild_seconds * 1e3 / rounds;
  state.counters["copy_ms"] = copy_seconds * 1e3 / rounds;
  state.counters["share_of_copy"] = rebuild_seconds > 0 ? copy_seconds / rebuild_seconds : 0;
  state.counters["unparsed_copy_ms"] = unparsed_seconds * 1e3 / rounds;
  state.counters["share_of_unparsed_copy"] =
      rebuild_seconds > 0 ? unparsed_seconds / rebuild_seconds : 0;
}
BENCHMARK(BM_RebuildShareOfPlainCopy)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

BENCHMARK(BM_PlainCopyOfLog)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
