#pragma once

#include <string>
#include <string_view>

namespace pelr::documents {

// The text split at runs of Unicode White_Space and joined again with single
// spaces: no white space at either end, none repeated. How both readers form
// a paragraph's text.
std::string collapse_white_space(std::string_view text);

}  // namespace pelr::documents
