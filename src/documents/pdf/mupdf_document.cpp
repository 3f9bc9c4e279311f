#include "documents/pdf/mupdf_document.h"

#include <algorithm>

#include "base/unicode.h"
#include "documents/pdf/mupdf_state.h"
#include "documents/pdf/page_references.h"

namespace pelr::documents::pdf {

namespace {

// MuPDF prints warnings and errors to stderr by default; their content comes
// back to us as the caught error's message instead.
void ignore_message(void*, const char*) {}

// MuPDF keeps decoded objects in a store it empties only when an allocation
// fails; a store of a quarter of the memory bound leaves the rest to the work
// itself, so that the bound is met by what a reading needs, not by its cache.
fz_context* new_context(const ReadingBudget& budget, const ReadingLimits& limits) {
  std::size_t store = std::min<std::uint64_t>(FZ_STORE_DEFAULT, limits.memory_bytes / 4);
  fz_context* context = fz_new_context(budget.allocator(), nullptr, store);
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

// Without the page map MuPDF finds page n by walking the tree from the root,
// and a tree whose root holds every page as a kid (as several producers write
// it) makes every lookup a scan of the kids: a long file then reads in
// quadratic time. A tree MuPDF cannot map is still read, page by page.
void load_page_map(MupdfDocument::State& state) {
  fz_context* context = state.context;
  pdf_document* document = state.document;
  state.page_tree_loaded = guarded(context, false, [&] {
    pdf_load_page_tree(context, document);
    return true;
  });
}

// The structured text of one page's contents (not its annotations), or null
// with MuPDF's description in `error`. The page runs with `cookie`, so that a
// reading past its time stops within the page.
fz_stext_page* load_text(fz_context* context, pdf_document* document, int index, fz_cookie* cookie,
                         std::string& error) {
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  fz_device* device = nullptr;
  fz_var(page);
  fz_var(text);
  fz_var(device);
  fz_try(context) {
    page = load_page(context, document, index);
    fz_stext_options options{};
    text = fz_new_stext_page(context, fz_bound_page(context, page));
    device = fz_new_stext_device(context, text, &options);
    fz_run_page_contents(context, page, device, fz_identity, cookie);
    fz_close_device(context, device);
  }
  fz_always(context) {
    fz_drop_device(context, device);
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
  if (page_tree_loaded) pdf_drop_page_tree(context, document);
  pdf_drop_document(context, document);
  fz_drop_context(context);
}

Error MupdfDocument::State::failure(PdfErrorKind kind, std::string description) const {
  if (std::optional<Error> passed = budget.exceeded()) return std::move(*passed);
  return Error(kind, std::move(description));
}

Result<MupdfDocument> MupdfDocument::open(std::string_view bytes, ReadingLimits limits) {
  auto state = std::make_unique<State>(limits);
  state->context = new_context(state->budget, limits);
  if (state->context == nullptr) return fail(state->failure(PdfErrorKind::kLoad, "out of memory"));
  std::string error;
  load(*state, bytes, error);
  if (state->document == nullptr)
    return fail(state->failure(PdfErrorKind::kLoad, std::move(error)));
  load_page_map(*state);
  return MupdfDocument(std::move(state));
}

MupdfDocument::MupdfDocument(std::unique_ptr<State> state) : state_(std::move(state)) {}
MupdfDocument::MupdfDocument(MupdfDocument&&) noexcept = default;
MupdfDocument& MupdfDocument::operator=(MupdfDocument&&) noexcept = default;
MupdfDocument::~MupdfDocument() = default;

std::size_t MupdfDocument::page_count() const {
  return state_->page_count;
}

Result<void> MupdfDocument::within_limits() const {
  if (std::optional<Error> passed = state_->budget.exceeded()) return fail(std::move(*passed));
  return {};
}

Result<void> MupdfDocument::hold(std::uint64_t bytes) const {
  state_->budget.hold(bytes);
  return within_limits();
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
  fz_stext_page* page = load_text(state_->context, state_->document, static_cast<int>(index),
                                  state_->budget.cookie(), error);
  if (page == nullptr) return fail(state_->failure(PdfErrorKind::kText, std::move(error)));
  std::string text = text_of(*page);
  fz_drop_stext_page(state_->context, page);
  if (Result<void> within = within_limits(); !within) return fail(std::move(within.error()));
  return text;
}

}  // namespace pelr::documents::pdf
