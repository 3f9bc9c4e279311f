#include "documents/ocr/page_pictures.h"

#include <algorithm>

namespace pelr::documents::ocr {

std::optional<std::size_t> largest_picture(std::span<const pdf::PageImage> images) {
  std::optional<std::size_t> largest;
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (!largest || images[i].bytes.size() >= images[*largest].bytes.size()) largest = i;
  }
  return largest;
}

bool sent_as_stored(const pdf::PageImage& image) {
  return image.filter == "DCTDecode" && image.only_filter;
}

std::vector<OcrPage> ocr_pages(const pdf::MupdfDocument& document) {
  std::vector<OcrPage> pages;
  std::size_t count = std::min(document.page_count(), kMaxOcrPages);
  for (std::size_t index = 0; index < count; ++index) {
    std::vector<pdf::PageImage> images = document.page_images(index);
    std::optional<std::size_t> chosen = largest_picture(images);
    if (!chosen) continue;
    pdf::PageImage& picture = images[*chosen];
    auto number = static_cast<std::uint32_t>(index + 1);
    if (sent_as_stored(picture)) {
      pages.push_back({number, std::move(picture.bytes), "image/jpeg"});
      continue;
    }
    Result<std::string> png = document.picture_as_png(picture.object);
    if (png) pages.push_back({number, std::move(*png), "image/png"});
  }
  return pages;
}

}  // namespace pelr::documents::ocr
