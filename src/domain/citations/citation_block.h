#pragma once

// The citation block a model is asked to end its answer with: lines between
// "<<<CITATIONS>>>" and "<<<END CITATIONS>>>", each "number TAB document id TAB
// quote". Model output is not trusted to follow the form, so nothing here fails:
// a line that does not fit still becomes a citation with what could be read. Pure;
// any thread.

#include <string>
#include <string_view>
#include <vector>

#include "domain/citations/citation_ref.h"

namespace pelr::domain::citations {

// Matched exactly, case-sensitively, as plain substrings.
inline constexpr std::string_view kCitationsOpen = "<<<CITATIONS>>>";
inline constexpr std::string_view kCitationsClose = "<<<END CITATIONS>>>";

struct SplitReply {
  // What the lawyer reads: the reply before the block, trailing White_Space removed
  // (leading kept).
  std::string body;
  std::vector<CitationRef> citations;

  bool operator==(const SplitReply&) const = default;
};

// Splits a reply at its first "<<<CITATIONS>>>". The block runs to the first
// "<<<END CITATIONS>>>" after it, or to the end of the reply when there is none;
// whatever follows the closing marker is dropped. A reply without the opening marker
// is all body, with no citations.
[[nodiscard]] SplitReply split_citation_block(std::string_view reply);

// One citation per non-blank line of `block`, in line order (CRLF reads as LF). Each
// line, trimmed of White_Space, is cut at its first two TABs into a number (an
// optional "+" and decimal digits that fit in 32 bits; otherwise the line's position
// among the non-blank lines, from 1), a document id (a UUID in any of its four
// forms; otherwise absent) and the quote (trimmed; absent when empty), which keeps
// any further TABs.
[[nodiscard]] std::vector<CitationRef> parse_citation_lines(std::string_view block);

}  // namespace pelr::domain::citations
