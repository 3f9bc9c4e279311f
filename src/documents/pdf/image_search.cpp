#include <optional>
#include <set>
#include <utility>

#include "documents/pdf/mupdf_document.h"
#include "documents/pdf/mupdf_state.h"

namespace pelr::documents::pdf {

namespace {

// Forms nested deeper than this below the page are not searched.
constexpr int kMaxFormDepth = 4;

using ObjectRef = std::pair<int, int>;  // object number, generation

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

  bool has_image(pdf_obj* resources, std::set<ObjectRef>& visited, int depth) {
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
      if (is_name(subtype, PDF_NAME(Image))) return true;
      if (!is_name(subtype, PDF_NAME(Form))) continue;
      pdf_obj* form_resources = as_dict(dict_get(stream_dict, PDF_NAME(Resources)));
      if (form_resources != nullptr && has_image(form_resources, visited, depth + 1)) return true;
    }
    return false;
  }

 private:
  fz_context* context_;
};

}  // namespace

bool MupdfDocument::page_shows_image(std::size_t index) const {
  fz_context* context = state_->context;
  pdf_document* document = state_->document;
  ImageSearch search(context);
  pdf_obj* page = guarded<pdf_obj*>(context, nullptr, [&] {
    return pdf_lookup_page_obj(context, document, static_cast<int>(index));
  });
  if (page == nullptr) return false;

  std::set<ObjectRef> visited;
  if (pdf_obj* own = search.as_dict(search.dict_get(page, PDF_NAME(Resources)))) {
    if (search.has_image(own, visited, 0)) return true;
  }
  // The resources the page inherits from its ancestors, nearest first; a
  // parent chain that loops ends at the first ancestor met again.
  std::set<ObjectRef> ancestors;
  pdf_obj* parent = search.dict_get(page, PDF_NAME(Parent));
  while (pdf_obj* node = search.as_dict(parent)) {
    if (auto ref = search.reference(parent); ref && !ancestors.insert(*ref).second) break;
    if (pdf_obj* inherited = search.as_dict(search.dict_get(node, PDF_NAME(Resources)))) {
      if (search.has_image(inherited, visited, 0)) return true;
    }
    parent = search.dict_get(node, PDF_NAME(Parent));
  }
  return false;
}

}  // namespace pelr::documents::pdf
