#pragma once

// The pictures that page-by-page OCR sends: for each of a scan's first pages,
// the largest picture the page shows.
//
// A page's largest picture (most stored bytes; of equal sizes the one met
// later) decides the page; a smaller one is never tried instead. A picture
// stored as a JPEG file (its one filter DCTDecode) is sent as stored; any
// other is decoded and sent as a PNG file, so that black-and-white scans
// (fax-coded, JBIG2) and losslessly compressed pages are read too. A page
// with no picture, or whose picture cannot be decoded, is not sent.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "documents/pdf/mupdf_document.h"

namespace pelr::documents::ocr {

// No page after this one is read.
inline constexpr std::size_t kMaxOcrPages = 40;

// One page to transcribe.
struct OcrPage {
  std::uint32_t page = 0;  // from 1, in page order
  std::string bytes;       // a JPEG or PNG file
  std::string media_type;  // "image/jpeg" or "image/png"
};

// The position of the picture that decides a page: the largest, the later of
// equal sizes; none when there is no picture. Pure.
std::optional<std::size_t> largest_picture(std::span<const pdf::PageImage> images);

// True when `image` is sent as stored: a JPEG file. Pure.
bool sent_as_stored(const pdf::PageImage& image);

// The pages of `document` to transcribe, among its first kMaxOcrPages, in
// page order. Owned by the calling thread like the document.
std::vector<OcrPage> ocr_pages(const pdf::MupdfDocument& document);

}  // namespace pelr::documents::ocr
