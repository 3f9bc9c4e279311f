// Appending 100,000 events to one stream, in batches of 1 (one command's
// decision, the common case) and of 10, each batch its own durable commit, on
// SQLite and on PostgreSQL in the same run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "store_bench_support.h"

namespace {

using namespace pelr::store;
using bench::BenchEvent;
using bench::BenchEventCodec;
using bench::Database;

constexpr int kEvents = 100'000;

void BM_Append(benchmark::State& state, Database database) {
  const int batch_size = static_cast<int>(state.range(0));
  // One iteration: each run starts from an empty database.
  bench::ScratchStore store(database);
  if (!store.ok()) {
    state.SkipWithError(store.error().c_str());
    return;
  }
  for (auto _ : state) {
    for (int appended = 0; appended < kEvents; appended += batch_size) {
      std::vector<NewEvent<BenchEvent>> batch;
      for (int i = 0; i < batch_size; ++i) batch.push_back(bench::bench_event());
      auto stored = append_to_stream<BenchEventCodec>(
          *store, "matter-1", ExpectedVersion::exact(static_cast<std::uint32_t>(appended)),
          std::move(batch));
      if (!stored) {
        state.SkipWithError(stored.error().message().c_str());
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK_CAPTURE(BM_Append, sqlite, Database::kSqlite)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Append, postgres, Database::kPostgres)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
