// A PDF bomb against the real memory bound: one page whose compressed content
// (a few dozen kilobytes) shows 32 Mi characters on one line, which MuPDF
// would unfold into gigabytes of text structures. Prints the file's size, the
// outcome, the real time and the peak memory the reading adds (the goal: under
// 1.5 GiB whatever the file).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <string>
#include <variant>

#include "../tests/documents/pdf_builder.h"
#include "documents/pdf/extract.h"
#include "documents_peak_memory.h"

namespace {

using pelr::documents::pdf::extract_pdf_text;
using pelr::documents::pdf::PdfText;

void BM_TextBombAgainstTheMemoryBound(benchmark::State& state) {
  const std::string content = "BT /F1 12 Tf 72 700 Td (" + std::string(32u << 20, 'A') + ") Tj ET";
  const std::string pdf = pelr::documents::testing::shared_content_pdf(content, 1);
  std::string outcome;
  double seconds = 0;
  double peak = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    peak = pelr::bench::peak_extra_mib([&] {
      PdfText text = extract_pdf_text(pdf);
      const auto* failed = std::get_if<pelr::domain::documents::FailedOutcome>(&text.outcome);
      outcome = failed != nullptr ? failed->reason : "read";
    });
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  state.counters["file_KiB"] = static_cast<double>(pdf.size()) / 1024.0;
  state.counters["peak_extra_MiB"] = peak;
  fmt::print("{} KiB file: \"{}\" after {:.1f} s, peak {:.0f} MiB more\n", pdf.size() / 1024,
             outcome, seconds, peak);
}
BENCHMARK(BM_TextBombAgainstTheMemoryBound)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
