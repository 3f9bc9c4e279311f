#pragma once

// Finding many normalised fragments in one normalised text at once, for checking
// every quote of an answer or a table against a document in a single pass. A
// keyword automaton (Aho-Corasick): building it takes time linear in the total
// length of the fragments, and a search reads each text character once, so the
// cost no longer grows with the number of quotes times the length of the document.
// Immutable once built; `found_in` may be called from any thread.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelr::domain::citations {

class FragmentSet {
 public:
  // Fragments may repeat, overlap or contain one another; an empty fragment is
  // never found, as with `find_fragment`.
  explicit FragmentSet(std::span<const std::u32string> fragments);

  // For each fragment, in the order given, whether it occurs anywhere in `text`:
  // the same answers `find_fragment(text, fragment).has_value()` gives.
  [[nodiscard]] std::vector<bool> found_in(std::u32string_view text) const;

 private:
  struct Node {
    // Children sorted by character, so a step is a short search.
    std::vector<std::pair<char32_t, std::uint32_t>> children;
    std::uint32_t fail = 0;
    // The nearest node on the fail chain (this one included) that ends a fragment;
    // 0 for none, since the root ends none.
    std::uint32_t output = 0;
    // Fragments ending exactly here.
    std::vector<std::uint32_t> fragments;
  };

  [[nodiscard]] std::uint32_t child(std::uint32_t node, char32_t c) const;
  [[nodiscard]] std::uint32_t step(std::uint32_t node, char32_t c) const;

  std::vector<Node> nodes_;
  // The root's step for every ASCII character: most of a text's characters lead
  // back to the root, and most are ASCII.
  std::array<std::uint32_t, 128> root_ascii_{};
  std::size_t fragment_count_ = 0;
  std::size_t findable_ = 0;  // non-empty fragments
};

}  // namespace pelr::domain::citations
