// The pictures of page-by-page OCR: 40 pages that all show one 4096x4096 grey
// scan (stored Flate-compressed, so each page sends it decoded as a PNG file).
// Each run encodes every page's file in base64 on 4 workers, as the requests
// do. The baseline makes every page's picture first, as OCR did before; the
// run under test makes each picture in the worker that sends it, the shared
// one once. Prints the real time and the peak memory each adds.
//
// Then a file of a few hundred kilobytes whose four pages each show a
// distinct 40,000 x 3,000 grey picture (120 MB as a PNG file): each worker
// makes its page's file, encodes it in base64 and builds the request's body
// around that, as a request does, and holds them while the body is uploaded
// (at 50 Mbit/s, in a sleep). The baseline lets the four be in flight at
// once, as OCR did before; the run under test keeps the pictures in flight
// within the run's budget. Goal: a peak under 1.5 GiB.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "../tests/documents/pdf_builder.h"
#include "base/base64.h"
#include "base/concurrency/byte_budget.h"
#include "documents/ocr/page_pictures.h"
#include "documents/pdf/mupdf_document.h"
#include "documents_peak_memory.h"
#include "providers/fanout.h"

namespace {

using pelr::base::base64_encode;
using pelr::base::ByteBudget;
using pelr::documents::ocr::choose_pictures;
using pelr::documents::ocr::kPictureBytesInFlight;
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

// Runs `run` over `pdf` once, timing it and taking the peak memory it adds;
// prints and records both, with the pages sent.
template <class Run>
void measure_sending(benchmark::State& state, const std::string& pdf, Run run) {
  std::size_t pages = 0;
  double seconds = 0;
  double peak = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    peak = pelr::bench::peak_extra_mib([&] { pages = run(pdf); });
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["peak_extra_MiB"] = peak;
  fmt::print("{} pages sent from a file of {} KiB: {:.2f} s, peak {:.0f} MiB more\n", pages,
             pdf.size() / 1024, seconds, peak);
}

template <std::size_t (*Run)(const std::string&)>
void BM_FortyPagesSharingOneScan(benchmark::State& state) {
  measure_sending(state, shared_scan_pdf(), Run);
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

// 120 million samples a picture, under the most any picture is decoded with.
constexpr int kHugeWidth = 40000;
constexpr int kHugeHeight = 3000;
constexpr int kHugePages = 4;

// A grey picture whose rows all repeat one row of noise, stored in a few
// kilobytes: the first row as it is, every later one as "up" (the row above)
// under the PNG predictor. A row is longer than Deflate's 32 KiB window, so
// its PNG file cannot refer back to the row above and is as large as its
// samples.
std::string repeated_noise_rows(std::uint32_t seed) {
  std::string rows;
  rows.reserve(static_cast<std::size_t>(kHugeWidth + 1) * kHugeHeight);
  rows += '\0';
  for (int x = 0; x < kHugeWidth; ++x) {
    seed = seed * 1664525u + 1013904223u;
    rows += static_cast<char>(seed >> 24);
  }
  for (int y = 1; y < kHugeHeight; ++y) {
    rows += '\2';
    rows.append(kHugeWidth, '\0');
  }
  return pelr::documents::testing::deflate(rows);
}

// Four pages, each showing a picture of its own: a file of a few hundred
// kilobytes whose pictures are 120 MB each as PNG files.
std::string four_huge_scans_pdf() {
  pelr::documents::testing::PdfBuilder pdf;
  int catalog = pdf.reserve();
  int tree = pdf.reserve();
  std::string kids;
  for (int page = 0; page < kHugePages; ++page) {
    int scan = pdf.add_stream(
        fmt::format("/Type /XObject /Subtype /Image /Width {0} /Height {1} /ColorSpace "
                    "/DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms "
                    "<< /Predictor 12 /Colors 1 /BitsPerComponent 8 /Columns {0} >>",
                    kHugeWidth, kHugeHeight),
        repeated_noise_rows(static_cast<std::uint32_t>(page) + 1));
    kids += fmt::format("{} 0 R ",
                        pdf.add(fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 612 792] "
                                            "/Resources << /XObject << /Scan {} 0 R >> >> >>",
                                            tree, scan)));
  }
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, kHugePages));
  return pdf.finish(catalog);
}

// A request's upload: 50 Mbit/s, an office line's upstream.
constexpr double kUploadBytesPerSecond = 6.25e6;

// Each worker makes its page's file, encodes it and builds a request body
// around the text, as the OCR worker does; with `budget`, only once the
// pictures in flight leave room for it.
std::size_t send_pictures(const std::string& pdf, ByteBudget* budget) {
  auto document =
      MupdfDocument::open(pdf, pelr::documents::pdf::ReadingLimits{.time = std::nullopt});
  std::vector<PagePicture> chosen = choose_pictures(*document);
  PagePictures pictures(std::move(*document), chosen);
  std::vector<std::size_t> sent = pelr::providers::run_bounded(
      std::move(chosen), kWorkers, [&](const PagePicture& picture) -> std::size_t {
        ByteBudget::Hold share;
        if (budget != nullptr) share = budget->reserve(picture.weight);
        std::optional<OcrPage> page = pictures.make(picture);
        if (!page) return 0;
        std::string data = base64_encode(*page->bytes);
        page.reset();
        std::string body = "{\"type\":\"image\",\"data\":\"" + data + "\"}";
        // The request holds its text and body until they are sent.
        std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(body.size()) /
                                                                  kUploadBytesPerSecond));
        return body.size();
      });
  return static_cast<std::size_t>(
      std::ranges::count_if(sent, [](std::size_t size) { return size > 0; }));
}

std::size_t all_four_in_flight(const std::string& pdf) {
  return send_pictures(pdf, nullptr);
}

std::size_t within_the_budget(const std::string& pdf) {
  ByteBudget budget(kPictureBytesInFlight);
  return send_pictures(pdf, &budget);
}

// Goal: a peak under 1536 MiB.
template <std::size_t (*Run)(const std::string&)>
void BM_FourDistinctHugeScans(benchmark::State& state) {
  measure_sending(state, four_huge_scans_pdf(), Run);
}
BENCHMARK(BM_FourDistinctHugeScans<all_four_in_flight>)
    ->Name("BM_FourDistinctHugeScans/baseline_all_four_in_flight")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_FourDistinctHugeScans<within_the_budget>)
    ->Name("BM_FourDistinctHugeScans/within_the_budget")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
