#pragma once

// Finding a search text or a quoted passage in the text runs of a rendered page
// (the text items of a PDF page, the text nodes of a DOCX), for the document
// viewers' find bar and quote highlighting. Matching is on the normalised form of
// text_normalization.h; each match is reported back as character ranges of the
// runs the caller passed, which the viewer highlights. Pure; never fails; any
// thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/citations/text_normalization.h"

namespace pelr::domain::citations {

// A character range of one input run. Counts are in characters of the run's text.
struct RunSlice {
  std::uint32_t run_index = 0;  // counts every input run, empty ones too
  std::uint32_t char_start = 0;
  std::uint32_t char_len = 0;

  bool operator==(const RunSlice&) const = default;
};

// One match: its slices, in ascending run order (for one search hit), or fragment
// by fragment (for a located quote).
struct SpanMatch {
  std::vector<RunSlice> slices;

  bool operator==(const SpanMatch&) const = default;
};

// The run slices covering the joined-text positions [start, end): in each run
// touched, from the source character of the first matched character to that of the
// last, so the spaces and punctuation between them are covered and those at the
// edges are not. Runs the range does not reach give no slice.
[[nodiscard]] std::vector<RunSlice> spans_for_range(const std::vector<NormalizedRun>& runs,
                                                    std::size_t start, std::size_t end);

// Every occurrence of `needle` in the joined runs, left to right, never overlapping
// (an earlier hit wins). A needle that normalises to nothing finds nothing.
[[nodiscard]] std::vector<SpanMatch> find_in_runs(const std::vector<std::string>& runs,
                                                  std::string_view needle);

// Where a quote, possibly elided with "..." or "…", lies in the runs: each fragment
// is looked for by its first 30 characters from the start of the text, independently
// of the others, and a found fragment contributes the slices of its full length
// (cut at the end of the text). Fragments that are not found add nothing; the
// slices are neither merged nor sorted. None when no fragment is found.
[[nodiscard]] std::optional<SpanMatch> locate_quote_in_runs(const std::vector<std::string>& runs,
                                                            std::string_view quote);

}  // namespace pelr::domain::citations
