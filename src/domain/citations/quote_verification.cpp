#include "domain/citations/quote_verification.h"

#include <algorithm>
#include <unordered_map>
#include <variant>

#include "domain/citations/fragment_search.h"
#include "domain/citations/text_normalization.h"

namespace pelr::domain::citations {

namespace {

const std::vector<documents::Paragraph>* paragraphs_of(
    const documents::ExtractionOutcome& outcome) {
  if (const auto* text = std::get_if<documents::TextOutcome>(&outcome)) return &text->paragraphs;
  if (const auto* ocr = std::get_if<documents::OcrOutcome>(&outcome)) return &ocr->paragraphs;
  return nullptr;
}

// The paragraphs normalised and joined with nothing between them. Only the joined
// characters matter here, so no per-run offsets are kept. A character never
// normalises to more characters than it has UTF-8 bytes, short of a few rare
// ligatures, so the byte count saves the regrowing of a long text.
std::u32string joined_text(const std::vector<documents::Paragraph>& paragraphs) {
  std::size_t bytes = 0;
  for (const auto& paragraph : paragraphs) bytes += paragraph.text.size();
  std::u32string text;
  text.reserve(bytes);
  for (const auto& paragraph : paragraphs) append_normalized(paragraph.text, text, nullptr);
  return text;
}

VerificationStatus found_status(const documents::ExtractionOutcome& outcome) {
  return std::holds_alternative<documents::OcrOutcome>(outcome)
             ? VerificationStatus::kVerifiedFromOcr
             : VerificationStatus::kVerified;
}

}  // namespace

VerificationStatus verify_quotes_in_runs(const CitationRef& citation,
                                         const documents::ExtractionOutcome& outcome) {
  if (!citation.span) return VerificationStatus::kNotFound;
  const std::vector<std::u32string> fragments = split_quote_fragments(*citation.span);
  if (fragments.empty()) return VerificationStatus::kNotFound;
  const auto* paragraphs = paragraphs_of(outcome);
  if (paragraphs == nullptr) return VerificationStatus::kNotFound;

  const std::u32string text = joined_text(*paragraphs);
  const bool all_found = std::ranges::all_of(
      fragments, [&](const std::u32string& f) { return find_fragment(text, f).has_value(); });
  return all_found ? found_status(outcome) : VerificationStatus::kNotFound;
}

std::vector<VerificationStatus> verify_quotes_in_document(
    std::span<const CitationRef> citations, const documents::ExtractionOutcome& outcome) {
  std::vector<VerificationStatus> statuses(citations.size(), VerificationStatus::kNotFound);
  const auto* paragraphs = paragraphs_of(outcome);
  if (paragraphs == nullptr) return statuses;

  // Every fragment of every quote goes into one automaton; `first[i]` is where
  // citation i's fragments start in it.
  std::vector<std::u32string> fragments;
  std::vector<std::size_t> first;
  first.reserve(citations.size() + 1);
  for (const auto& citation : citations) {
    first.push_back(fragments.size());
    if (!citation.span) continue;
    for (auto& fragment : split_quote_fragments(*citation.span)) {
      fragments.push_back(std::move(fragment));
    }
  }
  first.push_back(fragments.size());
  if (fragments.empty()) return statuses;

  const std::vector<bool> found = FragmentSet(fragments).found_in(joined_text(*paragraphs));
  for (std::size_t i = 0; i < citations.size(); ++i) {
    const auto begin = found.begin() + static_cast<std::ptrdiff_t>(first[i]);
    const auto end = found.begin() + static_cast<std::ptrdiff_t>(first[i + 1]);
    if (begin != end && std::all_of(begin, end, [](bool f) { return f; })) {
      statuses[i] = found_status(outcome);
    }
  }
  return statuses;
}

std::vector<VerificationStatus> verify_cited_quotes(std::span<const CitationRef> citations,
                                                    const OutcomeLookup& outcome_of) {
  std::vector<VerificationStatus> statuses(citations.size(), VerificationStatus::kNotFound);
  // Citations grouped by document, in first-cited order, so each document is read
  // and normalised once.
  std::unordered_map<Uuid, std::vector<std::size_t>> by_document;
  std::vector<Uuid> order;
  for (std::size_t i = 0; i < citations.size(); ++i) {
    if (!citations[i].document_id) continue;
    auto [it, added] = by_document.try_emplace(*citations[i].document_id);
    if (added) order.push_back(it->first);
    it->second.push_back(i);
  }
  for (const Uuid& id : order) {
    const documents::ExtractionOutcome* outcome = outcome_of(id);
    if (outcome == nullptr) continue;
    const auto& indexes = by_document.at(id);
    std::vector<CitationRef> group;
    group.reserve(indexes.size());
    for (const std::size_t i : indexes) group.push_back(citations[i]);
    const auto group_statuses = verify_quotes_in_document(group, *outcome);
    for (std::size_t k = 0; k < indexes.size(); ++k) statuses[indexes[k]] = group_statuses[k];
  }
  return statuses;
}

}  // namespace pelr::domain::citations
