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

bool any_page_shows_image(const MupdfDocument& document) {
  for (std::size_t page = 0; page < document.page_count(); ++page) {
    if (document.page_shows_image(page)) return true;
  }
  return false;
}

}  // namespace

PdfText extract_pdf_text(std::string_view bytes) {
  auto document = MupdfDocument::open(bytes);
  if (!document) {
    return failed(fmt::format("this PDF could not be read: {}", document.error().message()), 0);
  }
  auto page_count = static_cast<std::uint32_t>(
      std::min<std::size_t>(document->page_count(), std::numeric_limits<std::uint32_t>::max()));
  if (document->is_encrypted()) {
    return failed("this PDF is password-protected; Pellarion cannot read its text", page_count);
  }

  PageParagraphs pages;
  bool any_paragraph = false;
  for (std::size_t page = 0; page < document->page_count(); ++page) {
    auto text = document->page_text(page);
    if (!text) {
      return failed(fmt::format("this PDF's text could not be read: {}", text.error().message()),
                    page_count);
    }
    pages.push_back(page_paragraphs(*text));
    any_paragraph = any_paragraph || !pages.back().empty();
  }

  if (!any_paragraph) {
    if (any_page_shows_image(*document)) return {NoTextLayerOutcome{}, page_count};
    return {TextOutcome{}, page_count};
  }
  return {text_outcome_from_pages(std::move(pages)), page_count};
}

}  // namespace pelr::documents::pdf
