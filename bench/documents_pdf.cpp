// Extracting the text of a 300-page PDF: pages per second, and the peak memory
// one extraction adds. The input is made at start (Helvetica text, a running
// header and footer, numbered clauses), not read from disk.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include "../tests/documents/pdf_builder.h"
#include "documents/pdf/extract.h"
#include "documents_peak_memory.h"

namespace {

constexpr int kPages = 300;

std::string make_pdf() {
  std::vector<std::vector<std::vector<std::string>>> pages;
  for (int page = 1; page <= kPages; ++page) {
    std::vector<std::vector<std::string>> blocks = {{"Acme Holdings - Confidential"}};
    for (int clause = 1; clause <= 8; ++clause) {
      blocks.push_back(
          {fmt::format("{}.{} The Seller shall deliver the Goods to the", page, clause),
           "Buyer within thirty days of the order, and risk in the",
           "Goods passes to the Buyer on delivery at the premises",
           "named in the order, unless the parties agree otherwise."});
    }
    blocks.push_back({fmt::format("Page {} of {}", page, kPages)});
    pages.push_back(std::move(blocks));
  }
  return pelr::documents::testing::text_pdf(pages);
}

void BM_ExtractPdf300Pages(benchmark::State& state) {
  const std::string pdf = make_pdf();
  for (auto _ : state) {
    auto text = pelr::documents::pdf::extract_pdf_text(pdf);
    benchmark::DoNotOptimize(text);
  }
  state.counters["pages_per_second"] = benchmark::Counter(
      static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_extra_MiB"] = pelr::bench::peak_extra_mib(
      [&] { benchmark::DoNotOptimize(pelr::documents::pdf::extract_pdf_text(pdf)); });
  state.counters["file_KiB"] = static_cast<double>(pdf.size()) / 1024.0;
}
BENCHMARK(BM_ExtractPdf300Pages)->Unit(benchmark::kMillisecond);

}  // namespace
