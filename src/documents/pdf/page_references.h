#pragma once

// Page lookups that leave a page object's reference count as they found it.
//
// Debian's MuPDF 1.21.1 keeps one reference too many to a page object it
// finds through the page map (pdf_lookup_page_obj, and so the first
// fz_load_page of a page): each page read would keep its dictionary until the
// process ends. A MuPDF that no longer does so (a later release, or a
// distribution's fix of the same version) must not lose a reference instead,
// or the page's dictionary is freed while the cross-reference table still
// points to it. So the surplus is not assumed from the version: it is what
// the count of the page's object was seen to gain across the lookup, beyond
// what the result rightly holds. Used by MupdfDocument's files only; every
// function here runs on the thread that owns the MuPDF context.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <optional>

namespace pelr::documents::pdf {

// What was seen of one page object's reference count around one lookup.
struct PageLookupCounts {
  // Before the lookup; absent when the page map does not name the page or its
  // object could not be read (the tree is then walked, which keeps nothing).
  std::optional<int> before;
  // After the lookup, of that same object; absent when the lookup failed or
  // found another object.
  std::optional<int> after;
  // The references the result rightly holds: 1 for a page the load made
  // (its own), 0 for a page that was already open or a bare object lookup.
  int held_by_result = 0;
};

// The references the lookup kept too many, to be given back: 0 or 1. Nothing
// is given back unless both counts were seen; and never more than the one a
// lookup is known to keep, so an unforeseen count leaks rather than frees a
// live object.
int surplus_page_references(const PageLookupCounts& counts);

// The object of page `index` (from 0), borrowed from the document; null when
// MuPDF cannot find it. Raises no MuPDF error.
pdf_obj* lookup_page_object(fz_context* context, pdf_document* document, int index);

// fz_load_page, with any surplus reference given back: the page holds its
// object exactly once however often it is loaded while open. Raises MuPDF's
// error as fz_load_page does (call it inside fz_try); nothing is kept then.
fz_page* load_page(fz_context* context, pdf_document* document, int index);

}  // namespace pelr::documents::pdf
