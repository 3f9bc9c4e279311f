#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "documents/pdf/reading_limits.h"

namespace pelr::documents::pdf {

enum class PdfErrorKind {
  kLoad,           // the bytes are not a PDF MuPDF can load
  kText,           // a page's text could not be extracted
  kPicture,        // a picture could not be decoded, or is too large to decode
  kTooMuchMemory,  // the reading passed its memory bound (too_much_memory_reason)
  kTooLong,        // the reading passed its time bound (too_long_reason)
};

// The most samples (width x height x components) a picture may have to be
// decoded: 256 Mi, a 600 dpi A3 page in colour.
inline constexpr std::uint64_t kMaxPictureSamples = 256ull * 1024 * 1024;

// One picture of a page as the file stores it.
struct PageImage {
  // The name of its last stream filter; bytes that are not UTF-8 read as U+FFFD.
  std::string filter;
  // True when `filter` is its only filter, so `bytes` are in that format.
  bool only_filter = true;
  // The stream's content exactly as stored, not decoded.
  std::string bytes;
  // The picture's object number, to decode it with picture_as_png.
  int object = 0;
  // Its /Width times its /Height as the dictionary states them (0 when
  // either is missing or not positive).
  std::uint64_t pixels = 0;
};

// A PDF opened with MuPDF over bytes in memory, with a MuPDF context of its
// own: MuPDF contexts are not thread-safe, so every document (one per
// extraction) gets one and shares nothing with any other. Every MuPDF failure
// is caught inside and comes back as a value whose message is MuPDF's own
// description; nothing here throws or longjmps out.
//
// Everything MuPDF does for the document, from opening it to its last
// picture, runs within `limits` (reading_limits.h), the time counted from
// open. Once a bound is passed every call that can fail fails with kTooMuchMemory
// or kTooLong and the bound's reason, and the others find nothing; a call
// that MuPDF finished with less than it should (a part left out when memory
// ran short) is told by within_limits(), which callers ask at the end.
//
// Views `bytes`, which must outlive it. Owned by one thread at a time.
class MupdfDocument {
 public:
  // Loads the document and its page list (each page found in constant time
  // afterwards, however the page tree is shaped). kLoad when MuPDF cannot.
  [[nodiscard]] static Result<MupdfDocument> open(std::string_view bytes,
                                                  ReadingLimits limits = {});

  MupdfDocument(MupdfDocument&&) noexcept;
  MupdfDocument& operator=(MupdfDocument&&) noexcept;
  ~MupdfDocument();

  // The number of pages in the page tree.
  std::size_t page_count() const;

  // The first bound this document's reading passed, if any.
  [[nodiscard]] Result<void> within_limits() const;

  // Counts `bytes` the caller keeps from the reading against the memory
  // bound, until the document closes. kTooMuchMemory when they do not fit.
  [[nodiscard]] Result<void> hold(std::uint64_t bytes) const;

  // True when the trailer's "Encrypt" entry is an encryption dictionary, also
  // when no password is needed to open the file.
  bool is_encrypted() const;

  // The text of page `index` (from 0) in MuPDF's reading order: the characters
  // of each line, a line feed between lines and a blank line between blocks.
  // Ligatures are expanded; hyphens at line ends are kept. kText on failure.
  [[nodiscard]] Result<std::string> page_text(std::size_t index) const;

  // True when the page draws an image: an Image XObject in its own or an
  // inherited "Resources" dictionary, or inside a Form XObject nested at most
  // four levels deep. A Form reached twice through one reference is searched
  // once; anything unreadable or of the wrong kind is passed over.
  bool page_shows_image(std::size_t index) const;

  // The pictures of page `index` that have a filter, searched as by
  // page_shows_image, in the order met: its own resources, then the inherited
  // ones nearest first, each XObject dictionary in its own order. A picture
  // reached twice on the page through one reference is listed once (but again
  // on each page that shows it); one without a filter, or whose stored
  // content cannot be read, is not listed. A page that cannot be read has none.
  std::vector<PageImage> page_images(std::size_t index) const;

  // The picture `object` (an Image XObject's object number) decoded and
  // written as a PNG file: grey or RGB, 8 bits a sample. kPicture when MuPDF
  // cannot decode it or it has more than kMaxPictureSamples samples.
  [[nodiscard]] Result<std::string> picture_as_png(int object) const;

  // The stream `object` (an Image XObject's object number) exactly as stored,
  // as PageImage::bytes. kPicture when MuPDF cannot read it.
  [[nodiscard]] Result<std::string> stored_picture(int object) const;

  // MuPDF's context and document, defined with the implementation.
  struct State;

 private:
  explicit MupdfDocument(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace pelr::documents::pdf
