#pragma once

// The normalised form in which quotes and search texts are matched against
// document text: every character compatibility-decomposed on its own (NFKD), only
// letters and digits kept (Alphabetic, or general category Nd/Nl/No), each kept
// character fully lower-cased. So "ÉCOLE" matches "école", "file" matches "ﬁle",
// "²" matches "2", and spacing, punctuation and line breaks never matter.
//
// Characters are Unicode scalar values; every position and count here is in such
// characters, never bytes or UTF-16 units. Text that is not valid UTF-8 reads its
// bad bytes as U+FFFD, which normalises to nothing. All functions are pure, never
// fail and may be called from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelr::domain::citations {

// The normalised form of one text. `origin[j]` is the index of the source character
// that produced `chars[j]`: non-decreasing, repeated when one source character gives
// several (a ligature, a multi-character lower case); dropped characters have none.
struct NormalizedText {
  std::u32string chars;
  std::vector<std::size_t> origin;

  bool operator==(const NormalizedText&) const = default;
};

// One run of a list of runs: its own normalised form, plus where its first
// character stands in the joined text.
struct NormalizedRun {
  std::u32string chars;
  std::vector<std::size_t> origin;  // indexes into the run's own text
  std::size_t start = 0;

  bool operator==(const NormalizedRun&) const = default;
};

// A list of runs normalised and joined in order with nothing between them, so a
// match may cross from one run into the next. `runs` has one entry per input run,
// empty ones included, so run indexes stay those of the input.
struct NormalizedRuns {
  std::u32string text;
  std::vector<NormalizedRun> runs;
};

[[nodiscard]] NormalizedText normalize_with_offsets(std::string_view text);

[[nodiscard]] NormalizedRuns normalize_runs(const std::vector<std::string>& runs);

// Appends the normalised characters of `text` to `chars` and, unless `origin` is
// null, their source indexes (counted within `text`) to `origin`. The one
// normalisation the functions above share; callers that need only the joined
// characters (quote verification) pass no `origin`.
void append_normalized(std::string_view text, std::u32string& chars,
                       std::vector<std::size_t>* origin);

// Cuts a quote at every run of three or more consecutive "." and at every "…"
// (U+2026), normalises each piece and drops the empty ones. One or two dots are
// ordinary text, and dots with blanks between them do not cut. May return nothing
// (an empty quote, or one of only punctuation).
[[nodiscard]] std::vector<std::u32string> split_quote_fragments(std::string_view quote);

// The first index at which `needle` occurs in `haystack`. An empty needle, or one
// longer than the haystack, is never found.
[[nodiscard]] std::optional<std::size_t> find_fragment(std::u32string_view haystack,
                                                       std::u32string_view needle);

}  // namespace pelr::domain::citations
