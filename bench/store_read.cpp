// Reading: one 10,000-event stream read whole and decoded (what a rehydration
// or a rebuild does per stream), 10,000 streams listed by id prefix among
// 20,000 (what a rebuild does per prefix), and one stream listed by prefix
// among 40,000 (what the activity and chat paths do), on SQLite and on
// PostgreSQL in the same run; on SQLite both listings also by the plan they
// had before the prefix index (the same statement told to read no index), the
// baseline.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "store/append.h"
#include "store/list.h"
#include "store_bench_support.h"

namespace {

using namespace pelr::store;
using bench::BenchEvent;
using bench::BenchEventCodec;
using bench::Database;

void fill_stream(const SqlEventStore& store, std::string_view stream, int events) {
  std::vector<NewEvent<BenchEvent>> batch;
  for (int i = 0; i < events; ++i) batch.push_back(bench::bench_event());
  if (!append_to_stream<BenchEventCodec>(store, stream, ExpectedVersion::no_stream(),
                                         std::move(batch))) {
    std::abort();
  }
}

void BM_ReadStream(benchmark::State& state, Database database) {
  const int events = static_cast<int>(state.range(0));
  bench::ScratchStore store(database);
  if (!store.ok()) {
    state.SkipWithError(store.error().c_str());
    return;
  }
  fill_stream(*store, "table-1", events);
  for (auto _ : state) {
    auto read = read_stream<BenchEventCodec>(*store, "table-1", StreamReadRange::all());
    if (!read || read->size() != static_cast<std::size_t>(events)) {
      state.SkipWithError("the stream did not read whole");
      break;
    }
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK_CAPTURE(BM_ReadStream, sqlite, Database::kSqlite)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadStream, postgres, Database::kPostgres)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The streams written by the store's own appends, one event each, a few
// hundred streams to a transaction: one durable append per stream would make
// the set-up take minutes, and PostgreSQL holds a lock per stream of a
// transaction until its commit.
void fill_heads(const SqlEventStore& store, int streams) {
  constexpr std::size_t kStreamsPerTransaction = 500;
  std::vector<StreamAppend<BenchEventCodec>> appends;
  const auto append = [&] {
    if (!append_to_streams<BenchEventCodec>(store, std::move(appends))) std::abort();
    appends.clear();
  };
  for (int i = 0; i < streams; ++i) {
    // Interleaved with streams of another prefix, as matters and chats are.
    for (const char* prefix : {"matter-", "chat-"}) {
      appends.push_back(
          {prefix + std::to_string(i), ExpectedVersion::no_stream(), {bench::bench_event()}});
      if (appends.size() == kStreamsPerTransaction) append();
    }
  }
  if (!appends.empty()) append();
  // The planner's statistics, as the server's own autovacuum would gather them.
  if (store.dialect() == SqlDialect::kPostgres) {
    auto connection = store.connection();
    if (!connection || !(*connection)->execute(store.statement("ANALYZE \"{}_streams\""))) {
      std::abort();
    }
  }
}

void BM_ListByPrefix(benchmark::State& state, Database database) {
  const int streams = static_cast<int>(state.range(0));
  bench::ScratchStore store(database);
  if (!store.ok()) {
    state.SkipWithError(store.error().c_str());
    return;
  }
  fill_heads(*store, streams);
  for (auto _ : state) {
    auto listed = read_streams(*store, StreamsReadFilter::id_prefix("matter-"));
    if (!listed || listed->size() != static_cast<std::size_t>(streams)) {
      state.SkipWithError("the listing is incomplete");
      break;
    }
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * streams);
}
BENCHMARK_CAPTURE(BM_ListByPrefix, sqlite, Database::kSqlite)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ListByPrefix, postgres, Database::kPostgres)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ListOneByPrefix(benchmark::State& state, Database database) {
  const int streams = static_cast<int>(state.range(0));
  bench::ScratchStore store(database);
  if (!store.ok()) {
    state.SkipWithError(store.error().c_str());
    return;
  }
  fill_heads(*store, streams);
  const std::string prefix = "chat-" + std::to_string(streams / 2);
  for (auto _ : state) {
    auto listed = read_streams(*store, StreamsReadFilter::id_prefix(prefix));
    if (!listed || listed->size() != 1) {
      state.SkipWithError("the listing is not the one stream");
      break;
    }
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK_CAPTURE(BM_ListOneByPrefix, sqlite, Database::kSqlite)
    ->Arg(20'000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ListOneByPrefix, postgres, Database::kPostgres)
    ->Arg(20'000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The baseline on SQLite: the listing's own statement with "NOT INDEXED", the
// plan every listing by prefix had before the index, its rows read as the
// listing read them then (without the sort by first event).
void BM_ListByPrefixWithoutIndex(benchmark::State& state, const char* kind) {
  const int streams = static_cast<int>(state.range(0));
  bench::ScratchStore store(Database::kSqlite);
  if (!store.ok()) {
    state.SkipWithError(store.error().c_str());
    return;
  }
  fill_heads(*store, streams);
  const bool one = std::string_view(kind) == "one";
  const std::string prefix = one ? "chat-" + std::to_string(streams / 2) : "matter-";
  const std::size_t expected = one ? 1 : static_cast<std::size_t>(streams);
  std::string sql =
      listing_statement(*store, build_streams_filter(StreamsReadFilter::id_prefix(prefix)));
  sql.replace(sql.find(" s WHERE"), 8, " s NOT INDEXED WHERE");
  for (auto _ : state) {
    // A connection and a statement for each listing, as read_streams takes them.
    auto connection = (*store).connection();
    if (!connection) std::abort();
    auto statement = (*connection)->prepare(sql);
    if (!statement) std::abort();
    if (!(*statement)->bind_text(1, prefix + "%")) std::abort();
    // The rows first, then each as a StreamInfo, as the listing did then.
    std::vector<StreamRow> rows;
    while ((*statement)->step().value_or(false)) {
      auto row = decode_stream_row(**statement);
      if (!row) std::abort();
      rows.push_back(std::move(*row));
    }
    std::vector<StreamInfo> listed;
    listed.reserve(rows.size());
    for (const StreamRow& row : rows) {
      auto info = stream_info_from_row(row);
      if (!info) std::abort();
      listed.push_back(std::move(*info));
    }
    if (listed.size() != expected) {
      state.SkipWithError("the listing is incomplete");
      break;
    }
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK_CAPTURE(BM_ListByPrefixWithoutIndex, half, "half")
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ListByPrefixWithoutIndex, one, "one")
    ->Arg(20'000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
