#include "documents/pdf/page_references.h"

#include <algorithm>

#include "documents/pdf/mupdf_state.h"

namespace pelr::documents::pdf {

namespace {

// The object the page map names for page `index`, as the cross-reference
// table holds it (borrowed); null when there is no map, the map does not name
// the page, or the object cannot be read.
pdf_obj* mapped_page_object(fz_context* context, pdf_document* document, int index) {
  if (document->fwd_page_map == nullptr || index < 0 || index >= document->map_page_count) {
    return nullptr;
  }
  int number = document->fwd_page_map[index];
  if (number <= 0) return nullptr;
  return guarded<pdf_obj*>(context, nullptr, [&] {
    pdf_xref_entry* entry = pdf_cache_object(context, document, number);
    return entry != nullptr ? entry->obj : nullptr;
  });
}

std::optional<int> references_of(fz_context* context, pdf_obj* object) {
  if (object == nullptr) return std::nullopt;
  return pdf_obj_refs(context, object);
}

void give_back(fz_context* context, pdf_obj* object, const PageLookupCounts& counts) {
  for (int surplus = surplus_page_references(counts); surplus > 0; --surplus) {
    pdf_drop_obj(context, object);
  }
}

}  // namespace

int surplus_page_references(const PageLookupCounts& counts) {
  if (!counts.before || !counts.after) return 0;
  return std::clamp(*counts.after - *counts.before - counts.held_by_result, 0, 1);
}

pdf_obj* lookup_page_object(fz_context* context, pdf_document* document, int index) {
  pdf_obj* mapped = mapped_page_object(context, document, index);
  PageLookupCounts counts{.before = references_of(context, mapped)};
  pdf_obj* page = guarded<pdf_obj*>(context, nullptr,
                                    [&] { return pdf_lookup_page_obj(context, document, index); });
  if (page != nullptr && page == mapped) counts.after = pdf_obj_refs(context, page);
  give_back(context, page, counts);
  return page;
}

fz_page* load_page(fz_context* context, pdf_document* document, int index) {
  pdf_obj* mapped = mapped_page_object(context, document, index);
  // Trivially destructible, as everything here must be: fz_load_page's error
  // longjmps past this frame to the caller's fz_try.
  PageLookupCounts counts{.before = references_of(context, mapped)};
  fz_page* page = fz_load_page(context, &document->super, index);
  pdf_obj* object = pdf_page_from_fz_page(context, page)->obj;
  if (object != nullptr && object == mapped) {
    counts.after = pdf_obj_refs(context, object);
    // A page already open comes back with one more reference to itself and
    // none to its object; a page made now is ours alone and holds its object.
    counts.held_by_result = page->refs == 1 ? 1 : 0;
  }
  give_back(context, object, counts);
  return page;
}

}  // namespace pelr::documents::pdf
