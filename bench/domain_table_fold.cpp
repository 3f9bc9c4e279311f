// Rehydrating a large comparison table: every decision reads the table's
// whole stream again, and a run adds two events per cell (started, then
// extracted or failed). Decodes 50,000 stored event texts and folds them.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "domain/aggregate.h"
#include "domain/tabular/table_aggregate.h"

namespace {

using namespace pelr::domain::tabular;

constexpr int kColumns = 25;
constexpr int kEvents = 50'000;

// Built on the first call and kept for the whole process. Both benchmarks call it ahead of their
// timed loops, so making and encoding the events is not measured, and both work on the same texts.
const std::vector<std::string>& stream() {
  static const std::vector<std::string> texts = [] {
    std::vector<TableEvent> events{Created{pelr::Uuid::new_v4(), "Leases"}};
    std::vector<pelr::Uuid> columns;
    for (int c = 0; c < kColumns; ++c) {
      columns.push_back(pelr::Uuid::new_v4());
      events.push_back(
          ColumnAdded{{columns.back(), "Column", "What does it say?", ColumnFormat::kText}});
    }
    // Adds whole rows of 50 events to the 26 that create the table and its columns, so it stops
    // after 1,000 rows at 50,026 events.
    while (static_cast<int>(events.size()) < kEvents) {
      const pelr::Uuid row = pelr::Uuid::new_v4();
      for (const pelr::Uuid& column : columns) {
        events.push_back(CellStarted{row, column});
        events.push_back(CellExtracted{
            row, column, "The tenant may break on the fifth anniversary.",
            pelr::domain::citations::CitationRef{1, "[1]", row, "the Tenant may determine"}});
      }
    }
    // Drops the last 26 events, so the count matches the kEvents reported as items. The last row
    // keeps 24 events, a started and extracted pair for each of its first 12 columns.
    events.resize(kEvents);
    std::vector<std::string> out;
    for (const TableEvent& e : events) out.push_back(TableEventCodec::write(e));
    return out;
  }();
  return texts;
}

void BM_DecodeAndFoldTableStream(benchmark::State& state) {
  const auto& texts = stream();
  for (auto _ : state) {
    // A new aggregate for each iteration, so every pass replays the stream from its Created event
    // instead of adding to an already filled table.
    TableAggregate table;
    // The result is dereferenced without a check, which relies on each text having been written by
    // the same codec in stream().
    for (const std::string& text : texts) table.apply(*TableEventCodec::read(text));
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DecodeAndFoldTableStream)->Unit(benchmark::kMillisecond);

// Decodes once before the loop and times the fold alone; the gap between this and the benchmark
// above is roughly the cost of decoding.
void BM_FoldDecodedTableStream(benchmark::State& state) {
  std::vector<TableEvent> events;
  for (const std::string& text : stream()) events.push_back(*TableEventCodec::read(text));
  for (auto _ : state) {
    auto table = pelr::domain::fold<TableAggregate>(events);
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_FoldDecodedTableStream)->Unit(benchmark::kMillisecond);

}  // namespace
