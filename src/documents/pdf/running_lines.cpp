/*
 * Finds the header or footer line that repeats across a document's pages and strips it. Both steps
 * compare paragraphs by shape, so lines that differ only in their numbers count as the same.
 * Detection gathers one edge paragraph per page, counts the shapes and returns the winner's text;
 * removal reduces that text to its shape again and compares it with the edges of each page.
 */
#include "documents/pdf/running_lines.h"

#include <unordered_map>

#include "base/unicode.h"
#include "documents/pdf/heading_marker.h"

namespace pelr::documents::pdf {

std::string line_shape(std::string_view text) {
  std::string shape;
  for (std::string_view piece : base::split_white_space(text)) {
    if (!shape.empty()) shape += ' ';
    bool in_number = false;
    for (std::size_t at = 0; at < piece.size();) {
      base::DecodedChar c = base::decode_utf8_at(piece, at);
      bool numeric = c.valid && base::is_numeric(c.value);
      if (!numeric) {
        shape.append(piece.substr(at, c.size));
      } else if (!in_number) {
        // The first digit of a run writes the mark and the rest write nothing: "v12.5" becomes
        // "v#.#".
        shape += '#';
      }
      in_number = numeric;
      at += c.size;
    }
  }
  return shape;
}

std::optional<std::string> detect_running_line(const PageParagraphs& pages,
                                               std::uint64_t page_count, PageEdge edge) {
  struct Candidate {
    const std::string* text;
    std::string shape;
    bool may_win;
  };
  std::vector<Candidate> candidates;
  for (const auto& paragraphs : pages) {
    if (paragraphs.size() < (edge == PageEdge::kFirst ? 1u : 2u)) continue;
    const std::string& text = edge == PageEdge::kFirst ? paragraphs.front() : paragraphs.back();
    // A candidate that may not win is still kept, because it counts towards the total of its
    // shape.
    bool may_win =
        !parse_heading_marker(text) && (edge == PageEdge::kLast || base::contains_alphabetic(text));
    candidates.push_back({&text, line_shape(text), may_win});
  }
  // Counting from the end: each candidate's count is the number of candidates
  // from it onwards with its shape.
  std::unordered_map<std::string_view, std::uint64_t> seen;
  std::vector<std::uint64_t> counts(candidates.size());
  // The keys are views of the shapes inside `candidates`, which must not grow from here on. Shapes
  // A, B, A get the counts 2, 1, 1.
  for (std::size_t i = candidates.size(); i-- > 0;) counts[i] = ++seen[candidates[i].shape];

  const Candidate* winner = nullptr;
  std::uint64_t best = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    std::uint64_t count = counts[i];
    // With 5 pages a count of 2 is too few (4 < 5) and 3 is enough.
    if (!candidates[i].may_win || count < 2 || 2 * count < page_count) continue;
    // Counts of one shape fall towards the last page, so the text kept is the shape's earliest
    // occurrence that may win.
    if (count > best) {
      best = count;
      winner = &candidates[i];
    }
  }
  if (winner == nullptr) return std::nullopt;
  return *winner->text;
}

void remove_running_lines(PageParagraphs& pages, const std::optional<std::string>& header,
                          const std::optional<std::string>& footer) {
  std::optional<std::string> header_shape;
  std::optional<std::string> footer_shape;
  if (header) header_shape = line_shape(*header);
  if (footer) footer_shape = line_shape(*footer);
  for (auto& paragraphs : pages) {
    bool drop_first =
        header_shape && !paragraphs.empty() && line_shape(paragraphs.front()) == *header_shape;
    // A lone paragraph is never taken as a footer, though it can still go as a header.
    if (footer_shape && paragraphs.size() >= 2 && line_shape(paragraphs.back()) == *footer_shape) {
      paragraphs.pop_back();
    }
    if (drop_first && !paragraphs.empty()) paragraphs.erase(paragraphs.begin());
  }
}

}  // namespace pelr::documents::pdf
