// The pictures of page-by-page OCR: 40 pages that all show one 4096x4096 grey
// scan (stored Flate-compressed, so each page sends it decoded as a PNG file).
// Each run encodes every page's file in base64 on 4 workers, as the requests
// do. The baseline makes every page's picture first, as OCR did before; the
// run under test makes each picture in the worker that sends it, the shared
// one once. Prints the real time and the peak memory each adds.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/documents/pdf_builder.h"
#include "base/base64.h"
#include "documents/ocr/page_pictures.h"
#include "documents/pdf/mupdf_document.h"
#include "documents_peak_memory.h"
#include "providers/fanout.h"

namespace {

using pelr::base::base64_encode;
using pelr::documents::ocr::choose_pictures;
using pelr::documents::ocr::OcrPage;
using pelr::documents::ocr::PagePicture;
using pelr::documents::ocr::PagePictures;
using pelr::documents::pdf::MupdfDocument;

constexpr int kSide = 4096;
constexpr std::size_t kWorkers = 4;

std::string shared_scan_pdf() {
  std::string samples(static_cast<std::size_t>(kSide) * kSide, '\0');
  std::uint32_t noise = 1;
  for (char& sample : samples) {
    noise = noise * 1664525u + 1013904223u;
    sample = static_cast<char>(noise >> 24);
  }
  pelr::documents::testing::PdfBuilder pdf;
  int catalog = pdf.reserve();
  int tree = pdf.reserve();
  int scan = pdf.add_stream(
      fmt::format("/Type /XObject /Subtype /Image /Width {0} /Height {0} /ColorSpace /DeviceGray "
                  "/BitsPerComponent 8 /Filter /FlateDecode",
                  kSide),
      pelr::documents::testing::deflate(samples));
  std::string kids;
  for (int page = 0; page < 40; ++page) {
    kids += fmt::format("{} 0 R ",
                        pdf.add(fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 612 792] "
                                            "/Resources << /XObject << /Scan {} 0 R >> >> >>",
                                            tree, scan)));
  }
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{}] /Count 40 >>", kids));
  return pdf.finish(catalog);
}

// Every page's picture made first, each on its own, then sent.
std::size_t all_pictures_first(const std::string& pdf) {
  auto document = MupdfDocument::open(pdf);
  std::vector<std::string> files;
  for (const PagePicture& picture : choose_pictures(*document)) {
    if (auto png = document->picture_as_png(picture.object)) files.push_back(std::move(*png));
  }
  std::vector<std::size_t> sent = pelr::providers::run_bounded(
      std::move(files), kWorkers, [](std::string file) { return base64_encode(file).size(); });
  return sent.size();
}

// Each picture made by the worker that sends its page.
std::size_t pictures_in_the_workers(const std::string& pdf) {
  auto document = MupdfDocument::open(pdf);
  std::vector<PagePicture> chosen = choose_pictures(*document);
  PagePictures pictures(std::move(*document), chosen);
  std::vector<std::size_t> sent = pelr::providers::run_bounded(
      std::move(chosen), kWorkers, [&](const PagePicture& picture) -> std::size_t {
        std::optional<OcrPage> page = pictures.make(picture);
        return page ? base64_encode(*page->bytes).size() : 0;
      });
  return sent.size();
}

template <std::size_t (*Run)(const std::string&)>
void BM_FortyPagesSharingOneScan(benchmark::State& state) {
  const std::string pdf = shared_scan_pdf();
  std::size_t pages = 0;
  double seconds = 0;
  double peak = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    peak = pelr::bench::peak_extra_mib([&] { pages = Run(pdf); });
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["peak_extra_MiB"] = peak;
  fmt::print("{} pages sent: {:.2f} s, peak {:.0f} MiB more\n", pages, seconds, peak);
}
BENCHMARK(BM_FortyPagesSharingOneScan<all_pictures_first>)
    ->Name("BM_FortyPagesSharingOneScan/baseline_all_pictures_first")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_FortyPagesSharingOneScan<pictures_in_the_workers>)
    ->Name("BM_FortyPagesSharingOneScan/pictures_in_the_workers")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
