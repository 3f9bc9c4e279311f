// The launch with a long event log: every launch rebuilds each read table from
// the whole log before the first command can run, so the time to start grows
// with the log. Two logs of 100,000 events: matter events only (1,000 matters
// of 100 events each), and the mix of a busy workspace (mixed_log.h), whose
// documents, chats, tables and drafts fill every read table. Timed: the whole
// start-up sequence (open both databases, prepare the tables, start the
// actors, rebuild, sweep, fold the settings). The projection actor copies the
// rebuilt read model into its database file after answering, while the launch
// goes on; each run waits for that copy untimed, so that no run overlaps the
// one before (the launch benchmark in bench/launch/ sees it beside the page).
//
// Started with PELR_BENCH_SEED_MIXED_LOG=<folder>, it only writes the mixed
// log of 100,000 events into the event database of that data folder and
// ends: the launch benchmark (bench/launch/) starts the real window on it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "host/data_folder.h"
#include "host/databases.h"
#include "host/startup.h"
#include "mixed_log.h"
#include "store/append.h"

namespace pelr::host {
namespace {

namespace matters = domain::matters;

constexpr int kMatters = 1'000;
constexpr int kEventsPerMatter = 100;

// kMatters matters of kEventsPerMatter events each.
void seed_matters(store::SqlEventStore& store) {
  const UtcTime at = *UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00.250Z");
  for (int m = 0; m < kMatters; ++m) {
    const Uuid id = Uuid::new_v4();
    std::vector<store::NewEvent<matters::MatterEvent>> events;
    events.push_back(store::build_event_envelope<matters::MatterEventCodec>(
        Uuid::new_v4(), std::nullopt, std::nullopt,
        matters::MatterCreated{.id = id,
                               .matter_number = "M-" + std::to_string(m),
                               .title = "Acquisition of the Northern Portfolio",
                               .client = "Harbour Holdings Limited",
                               .governing_law = matters::Jurisdiction::kEnglandAndWales,
                               .jurisdictions = {matters::Jurisdiction::kEnglandAndWales},
                               .opened_on = at}));
    for (int e = 1; e < kEventsPerMatter; ++e) {
      events.push_back(store::build_event_envelope<matters::MatterEventCodec>(
          Uuid::new_v4(), std::nullopt, std::nullopt,
          matters::DetailsEdited{.title = "Acquisition, revision " + std::to_string(e),
                                 .client = "Harbour Holdings Limited",
                                 .governing_law = matters::Jurisdiction::kEnglandAndWales,
                                 .jurisdictions = {matters::Jurisdiction::kEnglandAndWales,
                                                   matters::Jurisdiction::kIndia},
                                 .edited_at = at}));
    }
    auto appended = store::append_to_stream<matters::MatterEventCodec>(
        store, domain::matter_stream_id(id), store::ExpectedVersion::no_stream(),
        std::move(events));
    if (!appended) std::abort();
  }
}

// A data folder whose event log `seed` filled.
class SeededFolder {
 public:
  template <class Seed>
  explicit SeededFolder(Seed&& seed) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelr-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    auto store = open_app_event_store(config().event_store_url);
    if (!store) std::abort();
    seed(**store);
  }
  SeededFolder(const SeededFolder&) = delete;
  SeededFolder& operator=(const SeededFolder&) = delete;
  ~SeededFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string read_model_file() const { return (dir_ / kReadModelFileName).string(); }

  StartupConfig config() const {
    const std::string read_url = sqlite_url(dir_ / kReadModelFileName);
    return StartupConfig{.event_store_url = derive_event_store_url(read_url),
                         .read_model_url = read_url,
                         .data_dir = dir_,
                         .key_service = "app.pellarion.bench"};
  }

 private:
  std::filesystem::path dir_;
};

// Waits until no checkpoint of the database at `path` is running, then
// copies what its log still holds: a checkpoint that finds another one
// running fails at once with SQLITE_BUSY.
void wait_for_checkpoint(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    while (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) ==
           SQLITE_BUSY) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  sqlite3_close(db);
}

void start_up_from(const SeededFolder& folder, benchmark::State& state) {
  for (auto _ : state) {
    const auto begun = std::chrono::steady_clock::now();
    auto started = start_up(folder.config());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    if (!started) {
      state.SkipWithError(started.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(started->state.get());
    wait_for_checkpoint(folder.read_model_file());
  }
}

void BM_StartUpWith100kEvents(benchmark::State& state) {
  static const SeededFolder folder(seed_matters);
  start_up_from(folder, state);
  state.counters["events"] = kMatters * kEventsPerMatter;
}
BENCHMARK(BM_StartUpWith100kEvents)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_StartUpWithMixed100kEvents(benchmark::State& state) {
  static std::uint64_t events = 0;
  static const SeededFolder folder(
      [](store::SqlEventStore& store) { events = bench::seed_mixed_log(store, 100'000); });
  start_up_from(folder, state);
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_StartUpWithMixed100kEvents)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
}  // namespace pelr::host

// The benchmarks, or the seeding of one data folder for the launch benchmark.
int main(int argc, char** argv) {
  if (const char* folder = std::getenv("PELR_BENCH_SEED_MIXED_LOG")) {
    const std::filesystem::path dir(folder);
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    const std::string read_url = pelr::host::sqlite_url(dir / pelr::host::kReadModelFileName);
    auto store = pelr::host::open_app_event_store(pelr::host::derive_event_store_url(read_url));
    if (!store) {
      std::fprintf(stderr, "cannot open the event database: %s\n", store.error().message().c_str());
      return 1;
    }
    std::printf("%llu\n",
                static_cast<unsigned long long>(pelr::bench::seed_mixed_log(**store, 100'000)));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
