#pragma once

#include "documents/pdf/running_lines.h"
#include "domain/documents/extraction.h"

namespace pelr::documents::pdf {

// The `text` outcome of a PDF whose pages (one entry per page of the page
// list, page 1 first) have these paragraphs: with two or more pages the
// running header and footer are found and taken off, then every remaining
// paragraph is numbered across the pages with its page number and its heading
// marker as clause number. Pure.
domain::documents::TextOutcome text_outcome_from_pages(PageParagraphs pages);

}  // namespace pelr::documents::pdf
