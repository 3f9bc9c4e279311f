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
//
// The pages are chosen first (choose_pictures, keeping no picture), then each
// picture is made by the worker that sends its page (PagePictures), so that a
// run holds the pictures in flight rather than all of them.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "documents/pdf/mupdf_document.h"

namespace pelr::documents::ocr {

// No page after this one is read.
inline constexpr std::size_t kMaxOcrPages = 40;

// Pictures shared by pages are kept for their later pages up to this many
// bytes in all; past it a shared picture is made again for each page.
inline constexpr std::uint64_t kMaxKeptPictureBytes = 256ull * 1024 * 1024;

// The pictures of one run in flight together (their files, from before
// each is made until its request is done) stay within this many bytes, as
// their weights count them. A file in flight is held about four times over
// (decoded, then as the file, its base64 text and the request's body).
inline constexpr std::uint64_t kPictureBytesInFlight = 256ull * 1024 * 1024;

// The picture that decides a page.
struct PagePicture {
  std::uint32_t page = 0;  // from 1, in page order
  int object = 0;          // the picture's object number
  bool as_stored = false;  // a JPEG file, sent as stored; else decoded to PNG
  // The bytes its file may take, known before it is made: a JPEG's stored
  // size; for a decoded picture, three bytes a pixel (RGB, the larger PNG
  // form) up to the most samples any picture is decoded with.
  std::uint64_t weight = 0;
};

// One page to transcribe.
struct OcrPage {
  std::uint32_t page = 0;  // from 1, in page order
  // A JPEG or PNG file, shared with the other pages that show the same picture.
  std::shared_ptr<const std::string> bytes;
  std::string media_type;  // "image/jpeg" or "image/png"
};

// The position of the picture that decides a page: the largest, the later of
// equal sizes; none when there is no picture. Pure.
std::optional<std::size_t> largest_picture(std::span<const pdf::PageImage> images);

// True when `image` is sent as stored: a JPEG file. Pure.
bool sent_as_stored(const pdf::PageImage& image);

// PagePicture::weight of `image`. Pure.
std::uint64_t picture_weight(const pdf::PageImage& image);

// The pictures that decide the pages of `document` among its first
// kMaxOcrPages, in page order; a page without a picture has none. Keeps none
// of the pictures' bytes. Owned by the calling thread like the document.
std::vector<PagePicture> choose_pictures(const pdf::MupdfDocument& document);

// The files of one run's chosen pictures, made on the threads that send them.
// MuPDF runs under one lock for the run, so the pictures are made one at a
// time while the pages already made are sent. A picture chosen by several
// pages is read or decoded once and kept until its last page takes it (while
// the pictures kept stay within kMaxKeptPictureBytes); any other is kept by
// no one but the page's sender.
//
// make() may be called from any thread, once for each of `chosen`.
class PagePictures {
 public:
  PagePictures(pdf::MupdfDocument document, std::span<const PagePicture> chosen);

  // The page's picture as a file; none when it cannot be read or decoded
  // (then no later page of the picture tries it again).
  std::optional<OcrPage> make(const PagePicture& picture);

 private:
  struct Kept {
    std::size_t pages_left = 0;  // pages that have yet to take it
    std::shared_ptr<const std::string> bytes;
    bool unreadable = false;
  };

  // The picture's file, read or decoded by MuPDF. Called with mutex_ held.
  std::shared_ptr<const std::string> read(const PagePicture& picture) const;

  std::mutex mutex_;  // guards document_ (MuPDF's context), kept_ and kept_bytes_
  pdf::MupdfDocument document_;
  std::map<int, Kept> kept_;  // by object number, for pictures of several pages
  std::uint64_t kept_bytes_ = 0;
};

}  // namespace pelr::documents::ocr
