/*
 * Separates a model's reply into readable text and the citations listed after it. The split finds
 * the markers, the line loop counts the non-blank lines, and each line is cut at TABs from left to
 * right, with a fallback for a field that cannot be read.
 */
#include "domain/citations/citation_block.h"

#include <fmt/format.h>

#include <charconv>

#include "base/unicode.h"

namespace pelr::domain::citations {

namespace {

std::optional<std::uint32_t> parse_number(std::string_view field) {
  field = base::trim_white_space(field);
  if (field.starts_with('+')) field.remove_prefix(1);
  // from_chars alone would take a leading "-" or stop at the first non-digit.
  if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  // 4294967296 is all digits yet one too large for 32 bits; from_chars reports that as an error,
  // and the caller falls back to the line's position.
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// Cuts off and returns the text before the first TAB, or all of `rest` when it holds
// none (then `rest` becomes empty and `has_more` false).
std::string_view take_field(std::string_view& rest, bool& has_more) {
  const std::size_t tab = rest.find('\t');
  if (tab == std::string_view::npos) {
    const std::string_view field = rest;
    rest = {};
    has_more = false;
    return field;
  }
  const std::string_view field = rest.substr(0, tab);
  rest.remove_prefix(tab + 1);
  return field;
}

CitationRef parse_line(std::string_view line, std::uint32_t position) {
  CitationRef citation;
  bool has_more = true;
  // On the third non-blank line, "7" gives number 7 and "n/a" gives 3. Repeated numbers are kept
  // as they are.
  citation.number = parse_number(take_field(line, has_more)).value_or(position);
  if (has_more) {
    auto id = Uuid::parse(base::trim_white_space(take_field(line, has_more)));
    // A bad id leaves the document absent but does not stop the quote from being read.
    if (id) citation.document_id = *id;
  }
  if (has_more) {
    const std::string_view quote = base::trim_white_space(line);
    if (!quote.empty()) citation.span = std::string(quote);
  }
  citation.label = fmt::format("[{}]", citation.number);
  return citation;
}

}  // namespace

std::vector<CitationRef> parse_citation_lines(std::string_view block) {
  std::vector<CitationRef> citations;
  std::uint32_t position = 0;
  while (!block.empty()) {
    const std::size_t lf = block.find('\n');
    const std::string_view raw = block.substr(0, lf);
    // The last line may lack a line feed; npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    block.remove_prefix(lf == std::string_view::npos ? block.size() : lf + 1);
    // Trimming also removes the CR of a CRLF ending.
    const std::string_view line = base::trim_white_space(raw);
    if (line.empty()) continue;
    citations.push_back(parse_line(line, ++position));
  }
  return citations;
}

SplitReply split_citation_block(std::string_view reply) {
  const std::size_t open = reply.find(kCitationsOpen);
  if (open == std::string_view::npos) {
    return {std::string(base::trim_white_space_end(reply)), {}};
  }
  std::string_view block = reply.substr(open + kCitationsOpen.size());
  // With no closing marker find gives npos, and substr then keeps everything to the end.
  block = block.substr(0, block.find(kCitationsClose));
  return {std::string(base::trim_white_space_end(reply.substr(0, open))),
          parse_citation_lines(block)};
}

}  // namespace pelr::domain::citations
