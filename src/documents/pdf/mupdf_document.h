#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr::documents::pdf {

enum class PdfErrorKind {
  kLoad,  // the bytes are not a PDF MuPDF can load
  kText,  // a page's text could not be extracted
};

// A PDF opened with MuPDF over bytes in memory, with a MuPDF context of its
// own: MuPDF contexts are not thread-safe, so every document (one per
// extraction) gets one and shares nothing with any other. Every MuPDF failure
// is caught inside and comes back as a value whose message is MuPDF's own
// description; nothing here throws or longjmps out.
//
// Views `bytes`, which must outlive it. Owned by one thread at a time.
class MupdfDocument {
 public:
  // Loads the document and its page list. kLoad when MuPDF cannot.
  [[nodiscard]] static Result<MupdfDocument> open(std::string_view bytes);

  MupdfDocument(MupdfDocument&&) noexcept;
  MupdfDocument& operator=(MupdfDocument&&) noexcept;
  ~MupdfDocument();

  // The number of pages in the page tree.
  std::size_t page_count() const;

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

  // MuPDF's context and document, defined with the implementation.
  struct State;

 private:
  explicit MupdfDocument(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace pelr::documents::pdf
