/*
 * Finds which of many fragments occur in a text in one pass. The constructor builds a trie, then
 * links each node to the longest proper suffix of its path that is also in the trie; found_in
 * walks the text with step, which the constructor also uses, and collects fragments along those
 * links.
 */
#include "domain/citations/fragment_search.h"

#include <algorithm>
#include <deque>

namespace pelr::domain::citations {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

}  // namespace

FragmentSet::FragmentSet(std::span<const std::u32string> fragments)
    : nodes_(1), fragment_count_(fragments.size()) {
  for (std::uint32_t id = 0; id < fragments.size(); ++id) {
    if (fragments[id].empty()) continue;
    ++findable_;
    std::uint32_t node = 0;
    for (const char32_t c : fragments[id]) {
      auto& children = nodes_[node].children;
      const auto it =
          std::ranges::lower_bound(children, c, {}, &std::pair<char32_t, std::uint32_t>::first);
      if (it != children.end() && it->first == c) {
        node = it->second;
        continue;
      }
      // The insert must come before emplace_back: growing nodes_ may move the nodes, which would
      // leave children and it dangling.
      const auto next = static_cast<std::uint32_t>(nodes_.size());
      children.insert(it, {c, next});
      nodes_.emplace_back();
      node = next;
    }
    nodes_[node].fragments.push_back(id);
  }

  // Must be filled before the fail links are made, since step reads it at the root. A 0 means no
  // child, as child indexes start at 1.
  for (const auto& [c, next] : nodes_[0].children) {
    if (c < root_ascii_.size()) root_ascii_[c] = next;
  }

  // Fail links breadth first: a node's fail target is shallower, so it is final
  // before the node is reached.
  std::deque<std::uint32_t> queue;
  for (const auto& [c, next] : nodes_[0].children) queue.push_back(next);
  while (!queue.empty()) {
    const std::uint32_t node = queue.front();
    queue.pop_front();
    Node& n = nodes_[node];
    n.output = n.fragments.empty() ? nodes_[n.fail].output : node;
    for (const auto& [c, next] : n.children) {
      // A child of the root must fail to the root, because step(0, c) would return the child
      // itself. With "he" and "she", the node ending "she" fails to the one ending "he".
      nodes_[next].fail = node == 0 ? 0 : step(n.fail, c);
      queue.push_back(next);
    }
  }
}

std::uint32_t FragmentSet::child(std::uint32_t node, char32_t c) const {
  const auto& children = nodes_[node].children;
  const auto it =
      std::ranges::lower_bound(children, c, {}, &std::pair<char32_t, std::uint32_t>::first);
  return it != children.end() && it->first == c ? it->second : kNone;
}

std::uint32_t FragmentSet::step(std::uint32_t node, char32_t c) const {
  for (;;) {
    if (node == 0 && c < root_ascii_.size()) return root_ascii_[c];
    if (const std::uint32_t next = child(node, c); next != kNone) return next;
    if (node == 0) return 0;
    node = nodes_[node].fail;
  }
}

std::vector<bool> FragmentSet::found_in(std::u32string_view text) const {
  std::vector<bool> found(fragment_count_, false);
  // A node is reported at most once: the first report walks its whole output
  // chain, so a later visit has nothing new to add.
  std::vector<bool> reported(nodes_.size(), false);
  std::size_t left = findable_;
  std::uint32_t node = 0;
  // Stops early once every non-empty fragment has been found, and reads nothing when there are
  // none.
  for (std::size_t i = 0; i < text.size() && left > 0; ++i) {
    node = step(node, text[i]);
    // With "he" and "she" as fragments, the text "she" reports "she" first and then "he" through
    // the fail link.
    for (std::uint32_t out = nodes_[node].output; out != 0 && !reported[out];
         out = nodes_[nodes_[out].fail].output) {
      reported[out] = true;
      for (const std::uint32_t id : nodes_[out].fragments) {
        if (!found[id]) {
          found[id] = true;
          --left;
        }
      }
    }
  }
  return found;
}

}  // namespace pelr::domain::citations
