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

// The bytes of `buffer`, which is dropped.
inline std::string take_bytes(fz_context* context, fz_buffer* buffer) {
  unsigned char* data = nullptr;
  std::size_t size = fz_buffer_storage(context, buffer, &data);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fz_drop_buffer(context, buffer);
  return bytes;
}

}  // namespace pelr::documents::pdf
