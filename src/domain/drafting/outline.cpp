/*
 * Turns a tree of outline nodes into the same tree with a label on each node. The numbering walks
 * down recursively, handing each node's finished label to its children, and the depth picks the
 * style. Siblings count from 1 under every parent.
 */
#include "domain/drafting/outline.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace pelr::domain::drafting {

namespace {

// For example, the second top node is "2.", its third child "2.3", that node's first child "(a)"
// and the first below that "(i)". Deeper levels stay roman.
std::string label_for(std::size_t n, std::size_t depth,
                      const std::optional<std::string>& parent_label) {
  switch (depth) {
    case 0:
      return std::to_string(n) + ".";
    case 1: {
      std::string_view parent = parent_label ? std::string_view(*parent_label) : "";
      // The top label's final dot goes before the new one is added, or "2." would give "2..3".
      if (parent.ends_with('.')) parent.remove_suffix(1);
      return std::string(parent) + "." + std::to_string(n);
    }
    case 2:
      return fmt::format("({})", bijective_letters(n));
    default:
      return fmt::format("({})", lower_roman(n));
  }
}

}  // namespace

std::string bijective_letters(std::size_t n) {
  std::string letters;
  while (n > 0) {
    // Letters have no zero digit, so one is taken off before each division. With n = 28: 27 % 26
    // gives "b", 27 / 26 leaves 1, which gives "a"; reversed, "ab". Zero yields an empty string.
    --n;
    letters.push_back(static_cast<char>('a' + n % 26));
    n /= 26;
  }
  std::ranges::reverse(letters);
  return letters;
}

std::string lower_roman(std::size_t n) {
  static constexpr std::array<std::pair<std::size_t, std::string_view>, 13> kPairs{{
      {1000, "m"},
      {900, "cm"},
      {500, "d"},
      {400, "cd"},
      {100, "c"},
      {90, "xc"},
      {50, "l"},
      {40, "xl"},
      {10, "x"},
      {9, "ix"},
      {5, "v"},
      {4, "iv"},
      {1, "i"},
  }};
  std::string roman;
  // Greedy from the largest value down, so the pairs must stay in descending order with the
  // subtractive forms among them: 14 takes "x", then 4 takes "iv".
  for (const auto& [value, letters] : kPairs) {
    for (; n >= value; n -= value) roman += letters;
  }
  return roman;
}

std::vector<NumberedNode> number_sections(const std::vector<OutlineNode>& nodes, std::size_t depth,
                                          const std::optional<std::string>& parent_label) {
  std::vector<NumberedNode> numbered;
  numbered.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    NumberedNode node{label_for(i + 1, depth, parent_label), nodes[i].text, {}};
    // The label must be read before the move below empties the node.
    node.children = number_sections(nodes[i].children, depth + 1, node.label);
    numbered.push_back(std::move(node));
  }
  return numbered;
}

std::vector<NumberedNode> numbered_outline(const std::vector<OutlineNode>& nodes) {
  return number_sections(nodes, 0, std::nullopt);
}

}  // namespace pelr::domain::drafting
