#include "documents/pdf/mupdf_document.h"

#include "base/unicode.h"
#include "documents/pdf/mupdf_state.h"

namespace pelr::documents::pdf {

namespace {

// MuPDF prints warnings and errors to stderr by default; their content comes
// back to us as the caught error's message instead.
void ignore_message(void*, const char*) {}

fz_context* new_context() {
  fz_context* context = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (context != nullptr) {
    fz_set_warning_callback(context, ignore_message, nullptr);
    fz_set_error_callback(context, ignore_message, nullptr);
  }
  return context;
}

// Opens the document and counts its pages; on failure leaves `document` null
// and puts MuPDF's description in `error`.
void load(MupdfDocument::State& state, std::string_view bytes, std::string& error) {
  fz_context* context = state.context;
  fz_stream* stream = nullptr;
  pdf_document* document = nullptr;
  int pages = 0;
  fz_var(stream);
  fz_var(document);
  fz_var(pages);
  fz_try(context) {
    stream =
        fz_open_memory(context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    document = pdf_open_document_with_stream(context, stream);
    pages = pdf_count_pages(context, document);
  }
  fz_always(context) {
    fz_drop_stream(context, stream);
  }
  fz_catch(context) {
    pdf_drop_document(context, document);
    document = nullptr;
    error = fz_caught_message(context);
  }
  state.document = document;
  state.page_count = document != nullptr && pages > 0 ? static_cast<std::size_t>(pages) : 0;
}

// The structured text of one page, or null with MuPDF's description in `error`.
fz_stext_page* load_text(fz_context* context, pdf_document* document, int index,
                         std::string& error) {
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  fz_var(page);
  fz_var(text);
  fz_try(context) {
    page = fz_load_page(context, &document->super, index);
    fz_stext_options options{};
    text = fz_new_stext_page_from_page(context, page, &options);
  }
  fz_always(context) {
    fz_drop_page(context, page);
  }
  fz_catch(context) {
    fz_drop_stext_page(context, text);
    text = nullptr;
    error = fz_caught_message(context);
  }
  return text;
}

std::string text_of(const fz_stext_page& page) {
  std::string text;
  for (const fz_stext_block* block = page.first_block; block != nullptr; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    if (!text.empty()) text += "\n\n";
    for (const fz_stext_line* line = block->u.t.first_line; line != nullptr; line = line->next) {
      if (line != block->u.t.first_line) text += '\n';
      for (const fz_stext_char* c = line->first_char; c != nullptr; c = c->next) {
        base::append_utf8(text, static_cast<char32_t>(c->c));
      }
    }
  }
  return text;
}

}  // namespace

MupdfDocument::State::~State() {
  if (context == nullptr) return;
  pdf_drop_document(context, document);
  fz_drop_context(context);
}

Result<MupdfDocument> MupdfDocument::open(std::string_view bytes) {
  auto state = std::make_unique<State>();
  state->context = new_context();
  if (state->context == nullptr) return fail(PdfErrorKind::kLoad, "out of memory");
  std::string error;
  load(*state, bytes, error);
  if (state->document == nullptr) return fail(PdfErrorKind::kLoad, std::move(error));
  return MupdfDocument(std::move(state));
}

MupdfDocument::MupdfDocument(std::unique_ptr<State> state) : state_(std::move(state)) {}
MupdfDocument::MupdfDocument(MupdfDocument&&) noexcept = default;
MupdfDocument& MupdfDocument::operator=(MupdfDocument&&) noexcept = default;
MupdfDocument::~MupdfDocument() = default;

std::size_t MupdfDocument::page_count() const {
  return state_->page_count;
}

bool MupdfDocument::is_encrypted() const {
  fz_context* context = state_->context;
  pdf_document* document = state_->document;
  return guarded(context, false, [&] {
    return pdf_is_dict(context, pdf_dict_get(context, pdf_trailer(context, document),
                                             PDF_NAME(Encrypt))) != 0;
  });
}

Result<std::string> MupdfDocument::page_text(std::size_t index) const {
  std::string error;
  fz_stext_page* page =
      load_text(state_->context, state_->document, static_cast<int>(index), error);
  if (page == nullptr) return fail(PdfErrorKind::kText, std::move(error));
  std::string text = text_of(*page);
  fz_drop_stext_page(state_->context, page);
  return text;
}

}  // namespace pelr::documents::pdf
