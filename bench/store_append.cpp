// Appending events to one stream, each batch its own durable commit: batches of
// 1 (one command's decision, the common case), 10 and 1000.
//
// Beside the store runs a baseline that does the same work with plain SQLite
// calls: it opens its database as the store does (no SQLite mutex, WAL,
// synchronous=FULL), makes each event's data and id once, and writes the same
// rows into the same schema with statements prepared once. The store's figure
// read as a share of the baseline's is its overhead: on a RAM disk (/dev/shm),
// where a commit costs no disk wait, that is the store's own work; in the
// temporary folder it includes the durable cost on a real disk. The shares
// come from one benchmark that times both, alternating which goes first
// (BM_AppendShareOfPlain: counter share_of_plain = the store's appends per
// second over the baseline's; goal at least 0.9 at batch 1 on both). The
// PostgreSQL runs show the store on its other database.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "base/utc_time.h"
#include "store/schema.h"
#include "store_bench_support.h"

namespace {

using namespace pelr::store;
using bench::BenchEvent;
using bench::BenchEventCodec;
using bench::Database;

constexpr int kEvents = 20'000;
const std::filesystem::path kRamDisk = "/dev/shm";

// Seconds to append kEvents events in batches of `batch_size` to a fresh
// store, or the reason it failed.
std::expected<double, std::string> time_store(Database database,
                                              const std::filesystem::path& parent, int batch_size) {
  bench::ScratchStore store(database, parent);
  if (!store.ok()) return std::unexpected(store.error());
  const auto start = std::chrono::steady_clock::now();
  for (int appended = 0; appended < kEvents; appended += batch_size) {
    std::vector<NewEvent<BenchEvent>> batch;
    for (int i = 0; i < batch_size; ++i) batch.push_back(bench::bench_event());
    auto stored = append_to_stream<BenchEventCodec>(
        *store, "matter-1", ExpectedVersion::exact(static_cast<std::uint32_t>(appended)),
        std::move(batch));
    if (!stored) return std::unexpected(stored.error().message());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Append(benchmark::State& state, Database database, std::filesystem::path parent) {
  const int batch_size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto seconds = time_store(database, parent, batch_size);
    if (!seconds) {
      state.SkipWithError(seconds.error().c_str());
      break;
    }
    state.SetIterationTime(*seconds);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// The baseline: the store's schema and settings, each batch one transaction that
// reads the stream's head, inserts the rows and writes the head, with the same
// row contents (a new id, the event's JSON, a timestamp per row).
class PlainSqlite {
 public:
  explicit PlainSqlite(const std::filesystem::path& parent) {
    std::string pattern = (parent / "pelr-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    sqlite3_open_v2((dir_ / "events.sqlite3").c_str(), &db_,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    for (const auto& sql : schema_statements(SqlDialect::kSqlite, "pellarion")) exec(sql);
    begin_ = prepare("BEGIN IMMEDIATE");
    commit_ = prepare("COMMIT");
    head_ =
        prepare("SELECT id, last_version, last_updated_utc FROM pellarion_streams WHERE id = ?");
    write_head_ = prepare(
        "INSERT INTO pellarion_streams (id, last_version, last_updated_utc) VALUES (?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET last_version = excluded.last_version, "
        "last_updated_utc = excluded.last_updated_utc");
    insert_ = prepare(
        "INSERT INTO pellarion_events (id, correlation_id, causation_id, stream_id, version, "
        "name, data, metadata, created_utc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  }
  PlainSqlite(const PlainSqlite&) = delete;
  PlainSqlite& operator=(const PlainSqlite&) = delete;
  ~PlainSqlite() {
    for (sqlite3_stmt* s : {begin_, commit_, head_, write_head_, insert_}) sqlite3_finalize(s);
    sqlite3_close(db_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool append(const std::vector<BenchEvent>& batch, std::int64_t first_version) {
    run(begin_);
    sqlite3_bind_text(head_, 1, "matter-1", -1, SQLITE_STATIC);
    sqlite3_step(head_);
    sqlite3_reset(head_);
    const std::string now = pelr::UtcTime::now().to_rfc3339_offset();
    sqlite3_bind_text(write_head_, 1, "matter-1", -1, SQLITE_STATIC);
    sqlite3_bind_int64(write_head_, 2, first_version + static_cast<std::int64_t>(batch.size()) - 1);
    sqlite3_bind_text(write_head_, 3, now.c_str(), -1, SQLITE_TRANSIENT);
    bool ok = run(write_head_);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const std::string id = pelr::Uuid::new_v4().to_string();
      const std::string data = BenchEventCodec::write(batch[i]);
      const std::string created = pelr::UtcTime::now().to_rfc3339_offset();
      sqlite3_bind_text(insert_, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_null(insert_, 2);
      sqlite3_bind_null(insert_, 3);
      sqlite3_bind_text(insert_, 4, "matter-1", -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert_, 5, first_version + static_cast<std::int64_t>(i));
      sqlite3_bind_text(insert_, 6, "detailsEdited", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert_, 7, data.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_null(insert_, 8);
      sqlite3_bind_text(insert_, 9, created.c_str(), -1, SQLITE_TRANSIENT);
      ok = run(insert_) && ok;
    }
    return run(commit_) && ok;
  }

 private:
  void exec(const std::string& sql) { sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return statement;
  }
  static bool run(sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code == SQLITE_DONE;
  }

  std::filesystem::path dir_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* head_ = nullptr;
  sqlite3_stmt* write_head_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// Seconds for the baseline to append kEvents events in batches of
// `batch_size` to a fresh database, or the reason it failed.
std::expected<double, std::string> time_plain(const std::filesystem::path& parent, int batch_size) {
  PlainSqlite db(parent);
  const auto start = std::chrono::steady_clock::now();
  for (int appended = 0; appended < kEvents; appended += batch_size) {
    std::vector<BenchEvent> batch;
    for (int i = 0; i < batch_size; ++i) batch.push_back(bench::bench_event_data());
    if (!db.append(batch, appended)) return std::unexpected("plain SQLite append failed");
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AppendPlainSqlite(benchmark::State& state, std::filesystem::path parent) {
  const int batch_size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto seconds = time_plain(parent, batch_size);
    if (!seconds) {
      state.SkipWithError(seconds.error().c_str());
      break;
    }
    state.SetIterationTime(*seconds);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// The store and the baseline in turns, the first of each pair alternating,
// so that their ratio comes from the same minutes of a busy machine. The
// iteration time is the store's.
void BM_AppendShareOfPlain(benchmark::State& state, std::filesystem::path parent) {
  const int batch_size = static_cast<int>(state.range(0));
  double store_seconds = 0;
  double plain_seconds = 0;
  bool store_first = true;
  for (auto _ : state) {
    std::expected<double, std::string> store;
    std::expected<double, std::string> plain;
    if (store_first) {
      store = time_store(Database::kSqlite, parent, batch_size);
      plain = time_plain(parent, batch_size);
    } else {
      plain = time_plain(parent, batch_size);
      store = time_store(Database::kSqlite, parent, batch_size);
    }
    store_first = !store_first;
    if (!store || !plain) {
      state.SkipWithError((store ? plain.error() : store.error()).c_str());
      break;
    }
    store_seconds += *store;
    plain_seconds += *plain;
    state.SetIterationTime(*store);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["store_ms"] = store_seconds * 1e3 / rounds;
  state.counters["plain_ms"] = plain_seconds * 1e3 / rounds;
  state.counters["share_of_plain"] = store_seconds > 0 ? plain_seconds / store_seconds : 0;
  state.SetItemsProcessed(state.iterations() * kEvents);
}

BENCHMARK_CAPTURE(BM_AppendShareOfPlain, ram, kRamDisk)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_AppendShareOfPlain, disk, std::filesystem::temp_directory_path())
    ->Arg(1)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_AppendPlainSqlite, ram, kRamDisk)
    ->Arg(1)
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Append, sqlite_ram, Database::kSqlite, kRamDisk)
    ->Arg(1)
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_AppendPlainSqlite, disk, std::filesystem::temp_directory_path())
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Append, sqlite, Database::kSqlite, std::filesystem::temp_directory_path())
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Append, postgres, Database::kPostgres, std::filesystem::path())
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
