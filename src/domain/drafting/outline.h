#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pelr::domain::drafting {

// One clause of a draft's outline before it is numbered.
struct OutlineNode {
  std::string text;
  std::vector<OutlineNode> children;

  bool operator==(const OutlineNode&) const = default;
};

// The same tree with the clause number of every node: "1." at the top, "1.1" one
// level down, "(a)" at the third level and "(i)" below that.
struct NumberedNode {
  std::string label;
  std::string text;
  std::vector<NumberedNode> children;

  bool operator==(const NumberedNode&) const = default;
};

// Numbers a whole outline from the top level. Pure; never fails; texts are copied
// unchanged. The draft view and the DOCX export both number through this.
[[nodiscard]] std::vector<NumberedNode> numbered_outline(const std::vector<OutlineNode>& nodes);

// Numbers `nodes` as the n = 1, 2, ... nodes of one list at `depth`, their children
// one level deeper under their own label. The label depends on the depth alone:
//   0: "n."   1: `parent_label` less one final ".", then ".n"   2: "(letters)"
//   3 and deeper: "(roman)", with no upper bound (4000 gives "(mmmm)").
// `parent_label` matters only at depth 1; without one the label is ".n".
[[nodiscard]] std::vector<NumberedNode> number_sections(
    const std::vector<OutlineNode>& nodes, std::size_t depth,
    const std::optional<std::string>& parent_label);

// n written in the letters a to z as a bijective base-26 number (26 "z", 27 "aa").
// Empty for 0.
[[nodiscard]] std::string bijective_letters(std::size_t n);

// n in lower-case roman numerals, greedily; thousands beyond three repeat "m".
// Empty for 0.
[[nodiscard]] std::string lower_roman(std::size_t n);

}  // namespace pelr::domain::drafting
