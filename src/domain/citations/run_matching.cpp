#include "domain/citations/run_matching.h"

#include <algorithm>

namespace pelr::domain::citations {

namespace {

// The first characters of a quote fragment that locating compares; the rest of a
// long fragment is taken on trust, so a quote with a slip late in a long sentence
// still highlights.
constexpr std::size_t kLocatePrefix = 30;

void append_slices(const std::vector<NormalizedRun>& runs, std::size_t start, std::size_t end,
                   std::vector<RunSlice>& slices) {
  // Runs are in joined-text order: skip straight to the first one that ends after
  // `start` rather than walking every run of the page for every hit.
  auto it = std::ranges::partition_point(
      runs, [start](const NormalizedRun& r) { return r.start + r.chars.size() <= start; });
  for (; it != runs.end() && it->start < end; ++it) {
    const std::size_t lo = std::max(start, it->start);
    const std::size_t hi = std::min(it->start + it->chars.size(), end);
    if (lo >= hi) continue;
    const std::size_t first = it->origin[lo - it->start];
    const std::size_t last = it->origin[hi - 1 - it->start];
    slices.push_back({static_cast<std::uint32_t>(it - runs.begin()),
                      static_cast<std::uint32_t>(first),
                      static_cast<std::uint32_t>(last - first + 1)});
  }
}

}  // namespace

std::vector<RunSlice> spans_for_range(const std::vector<NormalizedRun>& runs, std::size_t start,
                                      std::size_t end) {
  std::vector<RunSlice> slices;
  append_slices(runs, start, end, slices);
  return slices;
}

std::vector<SpanMatch> find_in_runs(const std::vector<std::string>& runs, std::string_view needle) {
  const NormalizedText target = normalize_with_offsets(needle);
  if (target.chars.empty()) return {};
  const NormalizedRuns normalized = normalize_runs(runs);
  const std::u32string_view text = normalized.text;
  std::vector<SpanMatch> matches;
  for (std::size_t at = text.find(target.chars); at != std::u32string_view::npos;
       at = text.find(target.chars, at + target.chars.size())) {
    matches.push_back({spans_for_range(normalized.runs, at, at + target.chars.size())});
  }
  return matches;
}

std::optional<SpanMatch> locate_quote_in_runs(const std::vector<std::string>& runs,
                                              std::string_view quote) {
  const NormalizedRuns normalized = normalize_runs(runs);
  const std::u32string_view text = normalized.text;
  SpanMatch match;
  for (const auto& fragment : split_quote_fragments(quote)) {
    const std::u32string_view head = std::u32string_view(fragment).substr(0, kLocatePrefix);
    const auto at = find_fragment(text, head);
    if (!at) continue;
    append_slices(normalized.runs, *at, std::min(text.size(), *at + fragment.size()), match.slices);
  }
  if (match.slices.empty()) return std::nullopt;
  return match;
}

}  // namespace pelr::domain::citations
