#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "domain/drafting/outline.h"

namespace pelr::domain::drafting {

// What a spot in a draft asks of the lawyer before the document goes out.
enum class DraftWarningKind {
  kCitationNeeded,   // "[citation needed]", any ASCII letter case, blanks around it
  kPlaceholder,      // any other "[...]", and every "{{...}}"
  kLawyerToConfirm,  // "[LAWYER TO CONFIRM ...]", any ASCII letter case
};

// One spot to fill in or confirm: the label of the node whose own text holds it and
// a short piece of the text around it.
struct DraftWarning {
  std::string node_number;
  DraftWarningKind kind;
  std::string snippet;

  bool operator==(const DraftWarning&) const = default;
};

// Appends to `warnings` the spots of every node of `nodes` and of all their
// descendants: per node, its "[...]" spots in text order, then its "{{...}}" spots
// in text order, then its children's, before the next sibling's. A "[" pairs with
// the first "]" after it and the scan goes on behind that "]"; "{{" pairs with the
// first "}}" that leaves at least one character between the first "{" and the last
// "}" ("{{}}" counts). Positions count characters, never bytes. Pure; never fails.
void collect_draft_warnings(const std::vector<NumberedNode>& nodes,
                            std::vector<DraftWarning>& warnings);

// The snippet of a spot from `start` (its opening mark) to `end` (its closing mark,
// included) of `chars`: up to 20 characters before and 20 after, cut at the ends of
// the text, as UTF-8. Nothing is trimmed and no ellipsis is added. Requires
// start <= end and, unless `chars` is empty, end < chars.size().
[[nodiscard]] std::string warning_snippet(std::u32string_view chars, std::size_t start,
                                          std::size_t end);

}  // namespace pelr::domain::drafting
