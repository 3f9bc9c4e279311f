/*
 * Turns the paragraphs of a PDF's pages into one flat, numbered list. Running lines are found and
 * removed first, so they take no paragraph number; the lines found are kept in the outcome.
 */
#include "documents/pdf/text_outcome.h"

#include <algorithm>
#include <limits>

#include "documents/pdf/heading_marker.h"

namespace pelr::documents::pdf {

namespace {

// Caps a count at the largest 32-bit value instead of letting it wrap round to a small number.
std::uint32_t saturated(std::size_t n) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

domain::documents::TextOutcome text_outcome_from_pages(PageParagraphs pages) {
  domain::documents::TextOutcome outcome;
  if (pages.size() >= 2) {
    // Both lines are looked for before either is removed: losing its header could leave a page one
    // paragraph, and so no footer candidate.
    outcome.running_header = detect_running_line(pages, pages.size(), PageEdge::kFirst);
    outcome.running_footer = detect_running_line(pages, pages.size(), PageEdge::kLast);
    remove_running_lines(pages, outcome.running_header, outcome.running_footer);
  }
  for (std::size_t page = 0; page < pages.size(); ++page) {
    for (std::string& text : pages[page]) {
      // The marker has to be read before the text is moved into the outcome.
      auto clause_number = parse_heading_marker(text);
      // Pages count from 1, paragraphs from 0: the list's size before the insertion is the new
      // paragraph's index.
      outcome.paragraphs.push_back({saturated(page + 1), saturated(outcome.paragraphs.size()),
                                    std::move(clause_number), std::move(text)});
    }
  }
  return outcome;
}

}  // namespace pelr::documents::pdf
