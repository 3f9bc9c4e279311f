// Extracting the text of a 300-page DOCX (about ten numbered paragraphs a
// page, deflated as word processors store it): pages per second, and the peak
// memory one extraction adds. The input is made at start, not read from disk.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "../tests/documents/zip_builder.h"
#include "documents/docx/text.h"
#include "documents_peak_memory.h"

namespace {

// Builds one synthetic DOCX in memory, then times text extraction over it. The package is made
// before the timed loop, so building it costs no measured time. Once the loop ends, one more
// extraction runs under the memory probe, and the counters report page rate, added peak memory and
// package size.
constexpr int kPages = 300;
constexpr int kParagraphsPerPage = 10;

std::string make_docx() {
  std::string body;
  for (int page = 0; page < kPages; ++page) {
    for (int i = 0; i < kParagraphsPerPage; ++i) {
      // Levels cycle 0, 1, 2 and restart on each page, so ten paragraphs end on level 0 and the
      // next page opens on it again. The deletion id is unique across the document: page 2,
      // paragraph 3 gives 23.
      body += fmt::format(
          "<w:p><w:pPr><w:pStyle w:val=\"Body\"/><w:numPr><w:ilvl w:val=\"{}\"/>"
          "<w:numId w:val=\"1\"/></w:numPr></w:pPr>"
          "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">The Seller shall deliver the "
          "Goods </w:t></w:r><w:r><w:t>to the Buyer within thirty days of the order, and risk "
          "in the Goods passes to the Buyer on delivery at the premises named in the order, "
          "unless the parties agree otherwise in writing.</w:t></w:r>"
          "<w:del w:id=\"{}\"><w:r><w:delText>sixty</w:delText></w:r></w:del></w:p>",
          i % 3, page * kParagraphsPerPage + i);
    }
  }
  std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
      "main\"><w:body>" +
      body + "</w:body></w:document>";
  // Each paragraph's numId 1 leads through this num to abstractNum 0, whose three levels match the
  // i % 3 above.
  std::string numbering =
      "<w:numbering><w:abstractNum w:abstractNumId=\"0\">"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
      "<w:lvlText w:val=\"%1.\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
      "<w:lvlText w:val=\"%1.%2\"/></w:lvl>"
      "<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
      "<w:lvlText w:val=\"(%3)\"/></w:lvl>"
      "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
  std::string styles = "<w:styles><w:style w:styleId=\"Body\"/></w:styles>";
  // All three arguments are strings, so a swapped order would still compile.
  return pelr::documents::testing::build_docx(document, numbering, styles);
}

void BM_ExtractDocx300Pages(benchmark::State& state) {
  const std::string docx = make_docx();
  for (auto _ : state) {
    auto paragraphs = pelr::documents::docx::extract_docx_text(docx);
    benchmark::DoNotOptimize(paragraphs);
  }
  // The library multiplies this by the iterations and divides by elapsed time: 10 iterations in 2
  // s give 1,500.
  state.counters["pages_per_second"] = benchmark::Counter(
      static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
  // Measured outside the loop, so probing memory doesn't slow the timed runs.
  state.counters["peak_extra_MiB"] = pelr::bench::peak_extra_mib(
      [&] { benchmark::DoNotOptimize(pelr::documents::docx::extract_docx_text(docx)); });
  state.counters["file_KiB"] = static_cast<double>(docx.size()) / 1024.0;
}
BENCHMARK(BM_ExtractDocx300Pages)->Unit(benchmark::kMillisecond);

}  // namespace
