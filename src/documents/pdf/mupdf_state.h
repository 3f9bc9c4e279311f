#pragma once

// MuPDF's handles behind MupdfDocument, and the guard that keeps MuPDF's
// setjmp/longjmp errors inside: shared by the files that call MuPDF.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <string>

#include "documents/pdf/mupdf_document.h"
#include "documents/pdf/reading_budget.h"

namespace pelr::documents::pdf {

struct MupdfDocument::State {
  // First, so that it outlives the context that allocates through it.
  ReadingBudget budget;
  fz_context* context = nullptr;
  pdf_document* document = nullptr;
  std::size_t page_count = 0;
  bool page_tree_loaded = false;

  explicit State(ReadingLimits limits) : budget(limits) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  // The error of a MuPDF call that failed with `description`: the bound's
  // when one has been passed (MuPDF's description then only tells where it
  // noticed), else `kind` with MuPDF's description.
  Error failure(PdfErrorKind kind, std::string description) const;
};

// Runs `call` (MuPDF calls only, and nothing whose destructor matters: a MuPDF
// error longjmps out of it) and returns its result, or `fallback` when MuPDF
// raised an error.
template <class T, class Call>
T guarded(fz_context* context, T fallback, Call&& call) {
  // volatile: it is written inside the setjmp region and read after it.
  volatile T result = fallback;
  fz_try(context) {
    result = call();
  }
  fz_catch(context) {
    result = fallback;
  }
  return result;
}

// MuPDF 1.21 keeps one reference too many to a page object it finds through
// the page map (in pdf_lookup_page_obj, and so in every fz_load_page): each
// page read would keep its dictionary until the process ends. Whoever looked
// page `index` up as `page` gives that reference back; the document still
// holds its own. A page the map does not name was found by walking the tree,
// which keeps no extra reference.
inline void drop_page_map_reference(fz_context* context, pdf_document* document, int index,
                                    pdf_obj* page) {
#if FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 21
  if (page != nullptr && document->fwd_page_map != nullptr && index >= 0 &&
      index < document->map_page_count && document->fwd_page_map[index] != 0) {
    pdf_drop_obj(context, page);
  }
#else
  static_cast<void>(context);
  static_cast<void>(document);
  static_cast<void>(index);
  static_cast<void>(page);
#endif
}

// The bytes of `buffer`, which is dropped.
inline std::string take_bytes(fz_context* context, fz_buffer* buffer) {
  unsigned char* data = nullptr;
  std::size_t size = fz_buffer_storage(context, buffer, &data);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fz_drop_buffer(context, buffer);
  return bytes;
}

}  // namespace pelr::documents::pdf
