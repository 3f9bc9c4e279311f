// Building the export grid of a large comparison table: 1,000 documents by 50
// columns, every cell recorded (a few twice, as a rerun leaves them), the work
// the table export does before it writes XLSX or CSV.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "domain/tabular/export_grid.h"

namespace {

using namespace pelr::domain::tabular;
using pelr::Uuid;
using pelr::domain::GenerationState;

// Puts kind into bytes 0 to 3 and n into bytes 12 to 15, high byte first, so n = 258 ends in 0, 0,
// 1, 2. The same pair gives the same id again, which lets cells and titles refer to rows and
// columns without a lookup; columns use kind 1 and documents kind 2, so their ids cannot clash.
Uuid numbered_id(std::uint32_t kind, std::uint32_t n) {
  Uuid::Bytes bytes{};
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<std::uint8_t>(kind >> (24 - 8 * i));
    bytes[12 + i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
  }
  // The version 4 and variant bits of a random UUID, in bytes the loop above leaves at zero.
  bytes[6] = 0x40;
  bytes[8] = 0x80;
  return Uuid(bytes);
}

TabularGrid large_grid(std::uint32_t documents, std::uint32_t columns) {
  TabularGrid grid;
  for (std::uint32_t c = 0; c < columns; ++c) {
    grid.table.columns.push_back(
        {numbered_id(1, c), "Question " + std::to_string(c), "prompt", ColumnFormat::kText});
  }
  constexpr std::array kStates{GenerationState::kDone, GenerationState::kDone,
                               GenerationState::kError, GenerationState::kGenerating};
  for (std::uint32_t d = 0; d < documents; ++d) {
    grid.row_document_ids.push_back(numbered_id(2, d));
    for (std::uint32_t c = 0; c < columns; ++c) {
      // A cell whose d + c divides by 17, such as d = 10 and c = 7, is pushed twice with the same
      // ids, state and text.
      std::uint32_t repeats = (d + c) % 17 == 0 ? 2 : 1;
      for (std::uint32_t r = 0; r < repeats; ++r) {
        // Document 1 has kDone in column 2 (9 % 4 = 1) and kError in column 3 (10 % 4 = 2). The
        // answer text is set whatever the state.
        grid.cells.push_back({numbered_id(2, d), numbered_id(1, c), kStates[(d * 7 + c) % 4],
                              "An answer of a typical length for document " + std::to_string(d),
                              std::nullopt, std::nullopt});
      }
    }
  }
  return grid;
}

void BM_ExportGrid(benchmark::State& state) {
  const auto documents = static_cast<std::uint32_t>(state.range(0));
  const TabularGrid grid = large_grid(documents, 50);
  DocumentTitles titles;
  // Only even-numbered documents get a title, so half the rows reach build_export_grid without
  // one.
  for (std::uint32_t d = 0; d < documents; d += 2) {
    titles.emplace(numbered_id(2, d), "Document " + std::to_string(d) + ".pdf");
  }
  for (auto _ : state) benchmark::DoNotOptimize(build_export_grid(grid, titles));
  // Counts the repeats too: 100 documents give 5,000 cells and 294 repeats, 5,294 in all.
  state.counters["cells"] = static_cast<double>(grid.cells.size());
}
BENCHMARK(BM_ExportGrid)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
