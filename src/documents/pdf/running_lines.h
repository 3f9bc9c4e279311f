#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelr::documents::pdf {

// The paragraphs of each page of a PDF, in page-list order.
using PageParagraphs = std::vector<std::vector<std::string>>;

// A paragraph with every run of digits (any Unicode number) inside a word
// replaced by one "#" and white space collapsed: "Page 3 of 10" and
// "Page 12 of 10" both have the shape "Page # of #".
std::string line_shape(std::string_view text);

enum class PageEdge { kFirst, kLast };

// The running header (kFirst) or footer (kLast): the text of the page-edge
// paragraph whose shape repeats on at least two pages and on at least half of
// `page_count` pages (empty pages included), counting from each candidate to
// the end; the largest count wins, the earlier candidate on a tie. A heading
// marker never runs, nor a header without any letter. Footer candidates come
// only from pages with two or more paragraphs.
std::optional<std::string> detect_running_line(const PageParagraphs& pages,
                                               std::uint64_t page_count, PageEdge edge);

// Takes the running lines off every page whose edge paragraph has their
// shape: the last paragraph of a page with at least two, then the first when
// one remains.
void remove_running_lines(PageParagraphs& pages, const std::optional<std::string>& header,
                          const std::optional<std::string>& footer);

}  // namespace pelr::documents::pdf
