#include <optional>
#include <set>
#include <utility>

#include "base/unicode.h"
#include "documents/pdf/mupdf_document.h"
#include "documents/pdf/mupdf_state.h"
#include "documents/pdf/page_references.h"

namespace pelr::documents::pdf {

namespace {

// Forms nested deeper than this below the page are not searched.
constexpr int kMaxFormDepth = 4;

using ObjectRef = std::pair<int, int>;  // object number, generation

// The walk over a page's pictures that both the scan test and OCR make.
// Every MuPDF call below may raise an error on a damaged file; each is
// guarded, and a failure reads as "nothing there".
class ImageSearch {
 public:
  explicit ImageSearch(fz_context* context) : context_(context) {}

  pdf_obj* dict_get(pdf_obj* dict, pdf_obj* key) {
    return guarded<pdf_obj*>(context_, nullptr, [&] { return pdf_dict_get(context_, dict, key); });
  }

  // The object resolved when it is a dictionary (a stream's dictionary
  // included), else null.
  pdf_obj* as_dict(pdf_obj* object) {
    return guarded<pdf_obj*>(context_, nullptr, [&] {
      pdf_obj* resolved = pdf_resolve_indirect(context_, object);
      return pdf_is_dict(context_, resolved) ? resolved : nullptr;
    });
  }

  bool is_name(pdf_obj* object, pdf_obj* name) {
    return guarded(context_, false, [&] { return pdf_name_eq(context_, object, name) != 0; });
  }

  std::optional<ObjectRef> reference(pdf_obj* object) {
    if (!pdf_is_indirect(context_, object)) return std::nullopt;
    return ObjectRef{pdf_to_num(context_, object), pdf_to_gen(context_, object)};
  }

  // Calls `on_image(reference, stream dictionary)` for each Image XObject of
  // `resources` and of the Forms nested below them, in dictionary order,
  // until it returns true; true when it did.
  template <class OnImage>
  bool walk(pdf_obj* resources, std::set<ObjectRef>& visited, int depth, OnImage& on_image) {
    if (depth > kMaxFormDepth) return false;
    pdf_obj* xobjects = as_dict(dict_get(resources, PDF_NAME(XObject)));
    if (xobjects == nullptr) return false;
    int count = guarded(context_, 0, [&] { return pdf_dict_len(context_, xobjects); });
    for (int i = 0; i < count; ++i) {
      pdf_obj* value = guarded<pdf_obj*>(context_, nullptr,
                                         [&] { return pdf_dict_get_val(context_, xobjects, i); });
      // Streams are always indirect objects, so a direct value is no XObject.
      auto ref = reference(value);
      if (!ref || !visited.insert(*ref).second) continue;
      if (!guarded(context_, false, [&] { return pdf_is_stream(context_, value) != 0; })) continue;
      pdf_obj* stream_dict = as_dict(value);
      if (stream_dict == nullptr) continue;
      pdf_obj* subtype = dict_get(stream_dict, PDF_NAME(Subtype));
      if (is_name(subtype, PDF_NAME(Image))) {
        if (on_image(value, stream_dict)) return true;
        continue;
      }
      if (!is_name(subtype, PDF_NAME(Form))) continue;
      pdf_obj* form_resources = as_dict(dict_get(stream_dict, PDF_NAME(Resources)));
      if (form_resources != nullptr && walk(form_resources, visited, depth + 1, on_image)) {
        return true;
      }
    }
    return false;
  }

  // The page's own resources, then those it inherits from its ancestors,
  // nearest first, with one visited set for the page; a parent chain that
  // loops ends at the first ancestor met again.
  template <class OnImage>
  bool walk_page(pdf_document* document, std::size_t index, OnImage& on_image) {
    pdf_obj* page = lookup_page_object(context_, document, static_cast<int>(index));
    if (page == nullptr) return false;
    std::set<ObjectRef> visited;
    if (pdf_obj* own = as_dict(dict_get(page, PDF_NAME(Resources)))) {
      if (walk(own, visited, 0, on_image)) return true;
    }
    std::set<ObjectRef> ancestors;
    pdf_obj* parent = dict_get(page, PDF_NAME(Parent));
    while (pdf_obj* node = as_dict(parent)) {
      if (auto ref = reference(parent); ref && !ancestors.insert(*ref).second) break;
      if (pdf_obj* inherited = as_dict(dict_get(node, PDF_NAME(Resources)))) {
        if (walk(inherited, visited, 0, on_image)) return true;
      }
      parent = dict_get(node, PDF_NAME(Parent));
    }
    return false;
  }

  // The picture's last filter, and whether it is the only one: a name, or
  // the last element of an array when that resolves to a name.
  std::optional<std::pair<std::string, bool>> last_filter(pdf_obj* stream_dict) {
    pdf_obj* filter = guarded<pdf_obj*>(context_, nullptr, [&] {
      return pdf_resolve_indirect(context_, pdf_dict_get(context_, stream_dict, PDF_NAME(Filter)));
    });
    bool only = true;
    if (guarded(context_, false, [&] { return pdf_is_array(context_, filter) != 0; })) {
      int length = guarded(context_, 0, [&] { return pdf_array_len(context_, filter); });
      if (length == 0) return std::nullopt;
      only = length == 1;
      filter = guarded<pdf_obj*>(context_, nullptr, [&] {
        return pdf_resolve_indirect(context_, pdf_array_get(context_, filter, length - 1));
      });
    }
    if (!guarded(context_, false, [&] { return pdf_is_name(context_, filter) != 0; })) {
      return std::nullopt;
    }
    const char* name =
        guarded<const char*>(context_, "", [&] { return pdf_to_name(context_, filter); });
    return std::pair{base::to_valid_utf8_lossy(name), only};
  }

  // /Width times /Height of the picture's dictionary; 0 when either is not
  // a positive number.
  std::uint64_t pixels(pdf_obj* stream_dict) {
    auto side = [&](pdf_obj* name) {
      int value =
          guarded(context_, 0, [&] { return pdf_dict_get_int(context_, stream_dict, name); });
      return value > 0 ? static_cast<std::uint64_t>(value) : 0;
    };
    return side(PDF_NAME(Width)) * side(PDF_NAME(Height));
  }

  // The stream's content as stored, not decoded.
  std::optional<std::string> stored_content(pdf_obj* reference) {
    fz_buffer* buffer = guarded<fz_buffer*>(
        context_, nullptr, [&] { return pdf_load_raw_stream(context_, reference); });
    if (buffer == nullptr) return std::nullopt;
    return take_bytes(context_, buffer);
  }

 private:
  fz_context* context_;
};

}  // namespace

bool MupdfDocument::page_shows_image(std::size_t index) const {
  ImageSearch search(state_->context);
  auto found = [](pdf_obj*, pdf_obj*) { return true; };
  return search.walk_page(state_->document, index, found);
}

std::vector<PageImage> MupdfDocument::page_images(std::size_t index) const {
  ImageSearch search(state_->context);
  std::vector<PageImage> images;
  auto collect = [&](pdf_obj* reference, pdf_obj* stream_dict) {
    auto filter = search.last_filter(stream_dict);
    if (!filter) return false;
    std::optional<std::string> bytes = search.stored_content(reference);
    if (!bytes) return false;
    images.push_back({.filter = std::move(filter->first),
                      .only_filter = filter->second,
                      .bytes = std::move(*bytes),
                      .object = pdf_to_num(state_->context, reference),
                      .pixels = search.pixels(stream_dict)});
    return false;
  };
  search.walk_page(state_->document, index, collect);
  return images;
}

}  // namespace pelr::documents::pdf
