/*
 * Picks one picture for each page that has any, then turns each pick into a JPEG or PNG file on
 * demand. choose_pictures records only object numbers, form and weight; PagePictures takes those
 * records with the document and reads the bytes later, under one mutex. The page counts set in its
 * constructor tell make when a shared file can be let go, so they hold only if make is called once
 * for each record.
 */
#include "documents/ocr/page_pictures.h"

#include <algorithm>

namespace pelr::documents::ocr {

std::optional<std::size_t> largest_picture(std::span<const pdf::PageImage> images) {
  std::optional<std::size_t> largest;
  for (std::size_t i = 0; i < images.size(); ++i) {
    // With sizes 10, 30, 30 the `>=` moves the choice on to index 2.
    if (!largest || images[i].bytes.size() >= images[*largest].bytes.size()) largest = i;
  }
  return largest;
}

bool sent_as_stored(const pdf::PageImage& image) {
  // Under a second filter the stored bytes would not be a JPEG file by themselves.
  return image.filter == "DCTDecode" && image.only_filter;
}

std::uint64_t picture_weight(const pdf::PageImage& image) {
  if (sent_as_stored(image)) return image.bytes.size();
  // A count past the cap is refused when decoded; compare before multiplying.
  if (image.pixels > pdf::kMaxPictureSamples / 3) return pdf::kMaxPictureSamples;
  // The check above keeps this product within the cap, so it cannot overflow.
  return image.pixels * 3;
}

std::vector<PagePicture> choose_pictures(const pdf::MupdfDocument& document) {
  std::vector<PagePicture> pictures;
  std::size_t count = std::min(document.page_count(), kMaxOcrPages);
  for (std::size_t index = 0; index < count; ++index) {
    std::vector<pdf::PageImage> images = document.page_images(index);
    std::optional<std::size_t> chosen = largest_picture(images);
    // Skipped pages leave gaps, which is why the page number comes from `index` and not from the
    // place in `pictures`.
    if (!chosen) continue;
    pictures.push_back({.page = static_cast<std::uint32_t>(index + 1),
                        .object = images[*chosen].object,
                        .as_stored = sent_as_stored(images[*chosen]),
                        .weight = picture_weight(images[*chosen])});
  }
  return pictures;
}

PagePictures::PagePictures(pdf::MupdfDocument document, std::span<const PagePicture> chosen)
    : document_(std::move(document)) {
  // Objects 7, 9, 7 give one kept entry, for 7 with two pages left; 9 gets none and is read
  // directly.
  std::map<int, std::size_t> pages;
  for (const PagePicture& picture : chosen) ++pages[picture.object];
  for (const auto& [object, count] : pages) {
    if (count > 1) kept_[object].pages_left = count;
  }
}

std::optional<OcrPage> PagePictures::make(const PagePicture& picture) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<const std::string> bytes;
  auto kept = kept_.find(picture.object);
  if (kept == kept_.end()) {
    bytes = read(picture);
  } else {
    Kept& shared = kept->second;
    bytes = shared.bytes;
    // Null bytes without the unreadable mark mean a first use, or a file that did not fit the
    // limit and is made again.
    if (bytes == nullptr && !shared.unreadable) {
      bytes = read(picture);
      shared.unreadable = bytes == nullptr;
      if (bytes != nullptr && kept_bytes_ + bytes->size() <= kMaxKeptPictureBytes) {
        shared.bytes = bytes;
        kept_bytes_ += bytes->size();
      }
    }
    // Failed pages count down too, so the entry goes with its last page. The local `bytes` still
    // owns the file after the erase.
    if (--shared.pages_left == 0) {
      if (shared.bytes != nullptr) kept_bytes_ -= shared.bytes->size();
      kept_.erase(kept);
    }
  }
  if (bytes == nullptr) return std::nullopt;
  return OcrPage{.page = picture.page,
                 .bytes = std::move(bytes),
                 .media_type = picture.as_stored ? "image/jpeg" : "image/png"};
}

std::shared_ptr<const std::string> PagePictures::read(const PagePicture& picture) const {
  Result<std::string> file = picture.as_stored ? document_.stored_picture(picture.object)
                                               : document_.picture_as_png(picture.object);
  // The error's text is dropped here; make sees only null and returns no page.
  if (!file) return nullptr;
  return std::make_shared<const std::string>(std::move(*file));
}

}  // namespace pelr::documents::ocr
