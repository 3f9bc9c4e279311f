// Reading a long PDF whose page tree is flat (every page a kid of the root, as
// several producers write it) beside poppler's pdftotext on the same file:
// 1,000, 20,000 and 100,000 one-line pages. Prints each reading's real time
// and ours / pdftotext's (the goal is at most 2). The files are made at start
// and handed to pdftotext through a scratch folder.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/documents/pdf_builder.h"
#include "documents/pdf/extract.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

// One line a page; the words change from page to page so that no line is
// taken for a running header.
std::string flat_pdf(int pages) {
  static constexpr std::array<std::string_view, 7> kWords = {
      "The Seller shall deliver", "Risk passes on delivery", "Payment is due in",
      "Notices are in writing",   "This agreement ends on",  "Either party may end",
      "English law governs"};
  std::vector<std::vector<std::vector<std::string>>> content;
  for (int page = 1; page <= pages; ++page) {
    content.push_back({{fmt::format("{} {} days.", kWords[page % kWords.size()], page)}});
  }
  return pelr::documents::testing::text_pdf(content);
}

// pdftotext's real time on `path`, its text thrown away; none when it could
// not run.
std::optional<Seconds> pdftotext_time(const fs::path& path) {
  std::string file = path.string();
  std::vector<char*> argv = {const_cast<char*>("pdftotext"), const_cast<char*>("-q"), file.data(),
                             const_cast<char*>("/dev/null"), nullptr};
  auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, "pdftotext", nullptr, nullptr, argv.data(), environ) != 0) {
    return std::nullopt;
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return Seconds(std::chrono::steady_clock::now() - start);
}

void BM_FlatPageTreeBesidePdftotext(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const std::string pdf = flat_pdf(pages);
  const fs::path path = fs::temp_directory_path() / fmt::format("pelr-flat-{}.pdf", ::getpid());
  std::ofstream(path, std::ios::binary) << pdf;

  Seconds ours{};
  std::optional<Seconds> theirs;
  std::size_t paragraphs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pelr::documents::pdf::PdfText text = pelr::documents::pdf::extract_pdf_text(pdf);
    ours = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(ours.count());
    const auto* outcome = std::get_if<pelr::domain::documents::TextOutcome>(&text.outcome);
    paragraphs = outcome != nullptr ? outcome->paragraphs.size() : 0;
    theirs = pdftotext_time(path);
  }
  fs::remove(path);
  if (!theirs) {
    state.SkipWithError("pdftotext (poppler-utils) could not be run");
    return;
  }
  state.counters["ours_s"] = ours.count();
  state.counters["pdftotext_s"] = theirs->count();
  state.counters["ratio"] = ours.count() / theirs->count();
  state.counters["paragraphs"] = static_cast<double>(paragraphs);
  state.counters["file_MiB"] = static_cast<double>(pdf.size()) / (1024.0 * 1024.0);
  fmt::print("{} pages: ours {:.2f} s, pdftotext {:.2f} s, ratio {:.2f}\n", pages, ours.count(),
             theirs->count(), ours.count() / theirs->count());
}
BENCHMARK(BM_FlatPageTreeBesidePdftotext)
    ->Arg(1'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
