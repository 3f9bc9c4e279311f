// Fuzz target for the page pictures OCR sends, found and decoded by MuPDF:
// any bytes give pages without a crash, at most the first 40 in page order,
// each a JPEG as stored or a PNG file that MuPDF wrote.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "documents/ocr/page_pictures.h"
#include "documents/pdf/mupdf_document.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelr::documents;
  auto document =
      pdf::MupdfDocument::open(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  std::uint32_t last = 0;
  for (const ocr::OcrPage& page : ocr::ocr_pages(*document)) {
    check(page.page > last && page.page <= ocr::kMaxOcrPages &&
          page.page <= document->page_count());
    last = page.page;
    if (page.media_type == "image/png") {
      check(page.bytes.starts_with("\x89PNG\r\n\x1a\n"));
    } else {
      check(page.media_type == "image/jpeg");
    }
  }
  return 0;
}
