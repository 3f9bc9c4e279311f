#include "domain/drafting/draft_warnings.h"

#include <algorithm>

#include "base/unicode.h"

namespace pelr::domain::drafting {

namespace {

constexpr std::size_t kSnippetContext = 20;

std::u32string_view trim(std::u32string_view text) {
  while (!text.empty() && base::is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && base::is_white_space(text.back())) text.remove_suffix(1);
  return text;
}

// Only A to Z fold: a Kelvin sign or a long s must not pass for an ASCII letter.
char32_t ascii_upper(char32_t c) {
  return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

bool starts_with_ignoring_ascii_case(std::u32string_view text, std::u32string_view upper_prefix) {
  if (text.size() < upper_prefix.size()) return false;
  return std::ranges::equal(text.substr(0, upper_prefix.size()), upper_prefix,
                            [](char32_t a, char32_t b) { return ascii_upper(a) == b; });
}

DraftWarningKind bracket_kind(std::u32string_view inner) {
  inner = trim(inner);
  static constexpr std::u32string_view kCitationNeeded = U"CITATION NEEDED";
  if (inner.size() == kCitationNeeded.size() &&
      starts_with_ignoring_ascii_case(inner, kCitationNeeded)) {
    return DraftWarningKind::kCitationNeeded;
  }
  if (starts_with_ignoring_ascii_case(inner, U"LAWYER TO CONFIRM")) {
    return DraftWarningKind::kLawyerToConfirm;
  }
  return DraftWarningKind::kPlaceholder;
}

// When an opening mark finds no closing mark, no later opening mark can find one
// either (the closing search only moves right), so both passes stop there instead of
// searching afresh from every later opening mark; the result is the same.

void bracket_pass(const std::string& label, std::u32string_view c,
                  std::vector<DraftWarning>& warnings) {
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i] != U'[') continue;
    const std::size_t t = c.find(U']', i + 1);
    if (t == std::u32string_view::npos) return;
    warnings.push_back({label, bracket_kind(c.substr(i + 1, t - i - 1)), warning_snippet(c, i, t)});
    i = t;
  }
}

void brace_pass(const std::string& label, std::u32string_view c,
                std::vector<DraftWarning>& warnings) {
  for (std::size_t k = 0; k + 1 < c.size(); ++k) {
    if (c[k] != U'{' || c[k + 1] != U'{') continue;
    // The closing pair ends at l >= k + 3, so its first "}" is at k + 2 or later.
    const std::size_t pair = c.find(U"}}", k + 2);
    if (pair == std::u32string_view::npos) return;
    const std::size_t l = pair + 1;
    warnings.push_back({label, DraftWarningKind::kPlaceholder, warning_snippet(c, k, l)});
    k = l;
  }
}

}  // namespace

std::string warning_snippet(std::u32string_view chars, std::size_t start, std::size_t end) {
  const std::size_t from = start > kSnippetContext ? start - kSnippetContext : 0;
  const std::size_t to = std::min(end + kSnippetContext + 1, chars.size());
  return base::encode_utf8(chars.substr(from, to > from ? to - from : 0));
}

void collect_draft_warnings(const std::vector<NumberedNode>& nodes,
                            std::vector<DraftWarning>& warnings) {
  for (const auto& node : nodes) {
    const std::u32string chars = base::decode_utf8(node.text);
    bracket_pass(node.label, chars, warnings);
    brace_pass(node.label, chars, warnings);
    collect_draft_warnings(node.children, warnings);
  }
}

}  // namespace pelr::domain::drafting
