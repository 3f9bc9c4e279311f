#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelr::documents::pdf {

// The paragraphs of one page's text, whose lines are separated by line feeds
// and blocks by blank lines. A blank line ends a paragraph; a line that starts
// with a heading marker starts a new one; other lines join the paragraph with
// one space, or with none after a line that ends in "-" (the hyphen stays:
// "inter-" and "national" give "inter-national"). White space inside a
// paragraph collapses to single spaces; no paragraph is empty. Pure.
std::vector<std::string> page_paragraphs(std::string_view page_text);

}  // namespace pelr::documents::pdf
