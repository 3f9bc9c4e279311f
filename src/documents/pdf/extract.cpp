/*
 * Turns a PDF's bytes into text, a no-text-layer outcome or a failure, together with a page count.
 * extract_pdf_text opens the document under the limits, turns away an encrypted one, then reads
 * the pages in order, reporting the size of each page's paragraphs to the document through hold.
 * Images are looked for only when no page gave a paragraph. The first error ends the run, and text
 * from earlier pages is not returned.
 */
#include "documents/pdf/extract.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "documents/pdf/mupdf_document.h"
#include "documents/pdf/page_paragraphs.h"
#include "documents/pdf/text_outcome.h"

namespace pelr::documents::pdf {

namespace {

using domain::documents::FailedOutcome;
using domain::documents::NoTextLayerOutcome;
using domain::documents::TextOutcome;

PdfText failed(std::string reason, std::uint32_t page_count) {
  return {FailedOutcome{std::move(reason)}, page_count};
}

// A reading stopped at one of its bounds gives the bound's own reason.
bool past_a_bound(const Error& error) {
  return error.is(PdfErrorKind::kTooMuchMemory) || error.is(PdfErrorKind::kTooLong);
}

// Counts the characters' bytes only, not the string objects or spare capacity.
std::uint64_t size_of(const std::vector<std::string>& paragraphs) {
  std::uint64_t size = 0;
  for (const std::string& paragraph : paragraphs) size += paragraph.size();
  return size;
}

// Stops at the first page that shows an image, since one is enough to call the document a scan.
bool any_page_shows_image(const MupdfDocument& document) {
  for (std::size_t page = 0; page < document.page_count(); ++page) {
    if (document.page_shows_image(page)) return true;
  }
  return false;
}

}  // namespace

PdfText extract_pdf_text(std::string_view bytes, const ReadingLimits& limits) {
  auto document = MupdfDocument::open(bytes, limits);
  if (!document) {
    if (past_a_bound(document.error())) return failed(document.error().message(), 0);
    return failed(fmt::format("this PDF could not be read: {}", document.error().message()), 0);
  }
  auto page_count = static_cast<std::uint32_t>(
      std::min<std::size_t>(document->page_count(), std::numeric_limits<std::uint32_t>::max()));
  // Tested after the page count is taken, so this failure still carries it; a document that would
  // not open reports 0.
  if (document->is_encrypted()) {
    return failed("this PDF is password-protected; Pellarion cannot read its text", page_count);
  }

  PageParagraphs pages;
  bool any_paragraph = false;
  for (std::size_t page = 0; page < document->page_count(); ++page) {
    auto text = document->page_text(page);
    if (!text) {
      if (past_a_bound(text.error())) return failed(text.error().message(), page_count);
      return failed(fmt::format("this PDF's text could not be read: {}", text.error().message()),
                    page_count);
    }
    pages.push_back(page_paragraphs(*text));
    if (auto held = document->hold(size_of(pages.back())); !held) {
      return failed(held.error().message(), page_count);
    }
    any_paragraph = any_paragraph || !pages.back().empty();
  }

  if (!any_paragraph) {
    bool scan = any_page_shows_image(*document);
    // page_shows_image answers only yes or no, so a bound met during the search has to be asked
    // for here, before `scan` is used. Otherwise a search cut short could pass for a PDF without
    // images.
    if (auto within = document->within_limits(); !within) {
      return failed(within.error().message(), page_count);
    }
    if (scan) return {NoTextLayerOutcome{}, page_count};
    // Neither text nor image, as with blank pages: an empty text outcome, which ocr_document does
    // not accept as a scan.
    return {TextOutcome{}, page_count};
  }
  return {text_outcome_from_pages(std::move(pages)), page_count};
}

}  // namespace pelr::documents::pdf
