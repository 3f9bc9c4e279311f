// Fuzz target for the page pictures OCR sends, found and decoded by MuPDF:
// any bytes give pages without a crash, at most the first 40 in page order,
// each a JPEG as stored or a PNG file that MuPDF wrote.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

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
  const std::size_t page_count = document->page_count();
  std::vector<ocr::PagePicture> chosen = ocr::choose_pictures(*document);
  ocr::PagePictures pictures(std::move(*document), chosen);
  std::uint32_t last = 0;
  for (const ocr::PagePicture& picture : chosen) {
    check(picture.page > last && picture.page <= ocr::kMaxOcrPages && picture.page <= page_count);
    last = picture.page;
    std::optional<ocr::OcrPage> page = pictures.make(picture);
    if (!page) continue;
    check(page->page == picture.page && page->bytes != nullptr);
    if (page->media_type == "image/png") {
      check(page->bytes->starts_with("\x89PNG\r\n\x1a\n"));
    } else {
      check(page->media_type == "image/jpeg");
    }
  }
  return 0;
}
