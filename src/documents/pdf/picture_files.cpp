#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "documents/pdf/mupdf_document.h"
#include "documents/pdf/mupdf_state.h"

namespace pelr::documents::pdf {

namespace {

// The picture decoded and written as a PNG file, or null with MuPDF's
// description (or the size refusal) in `error`.
fz_buffer* encode_png(fz_context* context, pdf_document* document, int object, std::string& error) {
  pdf_obj* reference = nullptr;
  fz_image* image = nullptr;
  fz_buffer* buffer = nullptr;
  fz_var(reference);
  fz_var(image);
  fz_var(buffer);
  fz_try(context) {
    reference = pdf_new_indirect(context, document, object, 0);
    image = pdf_load_image(context, document, reference);
    // A tiny stream can claim an enormous picture; decoding it would take
    // that much memory.
    std::uint64_t samples = static_cast<std::uint64_t>(image->w) *
                            static_cast<std::uint64_t>(image->h) * std::max<int>(image->n, 1);
    if (samples > kMaxPictureSamples) fz_throw(context, FZ_ERROR_GENERIC, "picture too large");
    buffer = fz_new_buffer_from_image_as_png(context, image, fz_default_color_params);
  }
  fz_always(context) {
    fz_drop_image(context, image);
    pdf_drop_obj(context, reference);
  }
  fz_catch(context) {
    fz_drop_buffer(context, buffer);
    buffer = nullptr;
    error = fz_caught_message(context);
  }
  return buffer;
}

// The stream's content as stored, or null with MuPDF's description in `error`.
fz_buffer* load_stored(fz_context* context, pdf_document* document, int object,
                       std::string& error) {
  fz_buffer* buffer = nullptr;
  fz_var(buffer);
  fz_try(context) {
    buffer = pdf_load_raw_stream_number(context, document, object);
  }
  fz_catch(context) {
    buffer = nullptr;
    error = fz_caught_message(context);
  }
  return buffer;
}

}  // namespace

Result<std::string> MupdfDocument::picture_as_png(int object) const {
  std::string error;
  fz_buffer* buffer = encode_png(state_->context, state_->document, object, error);
  if (buffer == nullptr) return fail(state_->failure(PdfErrorKind::kPicture, error));
  return take_bytes(state_->context, buffer);
}

Result<std::string> MupdfDocument::stored_picture(int object) const {
  std::string error;
  fz_buffer* buffer = load_stored(state_->context, state_->document, object, error);
  if (buffer == nullptr) return fail(state_->failure(PdfErrorKind::kPicture, error));
  return take_bytes(state_->context, buffer);
}

}  // namespace pelr::documents::pdf
