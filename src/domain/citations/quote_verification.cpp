#include "domain/citations/quote_verification.h"

#include <algorithm>
#include <variant>

#include "domain/citations/text_normalization.h"

namespace pelr::domain::citations {

namespace {

const std::vector<documents::Paragraph>* paragraphs_of(
    const documents::ExtractionOutcome& outcome) {
  if (const auto* text = std::get_if<documents::TextOutcome>(&outcome)) return &text->paragraphs;
  if (const auto* ocr = std::get_if<documents::OcrOutcome>(&outcome)) return &ocr->paragraphs;
  return nullptr;
}

}  // namespace

VerificationStatus verify_quotes_in_runs(const CitationRef& citation,
                                         const documents::ExtractionOutcome& outcome) {
  if (!citation.span) return VerificationStatus::kNotFound;
  const std::vector<std::u32string> fragments = split_quote_fragments(*citation.span);
  if (fragments.empty()) return VerificationStatus::kNotFound;
  const auto* paragraphs = paragraphs_of(outcome);
  if (paragraphs == nullptr) return VerificationStatus::kNotFound;

  // Only the joined characters matter here, so no per-run offsets are kept. A
  // character never normalises to more characters than it has UTF-8 bytes, short of
  // a few rare ligatures, so the byte count saves the regrowing of a long text.
  std::size_t bytes = 0;
  for (const auto& paragraph : *paragraphs) bytes += paragraph.text.size();
  std::u32string text;
  text.reserve(bytes);
  for (const auto& paragraph : *paragraphs) append_normalized(paragraph.text, text, nullptr);
  const bool all_found = std::ranges::all_of(
      fragments, [&](const std::u32string& f) { return find_fragment(text, f).has_value(); });
  if (!all_found) return VerificationStatus::kNotFound;
  return std::holds_alternative<documents::OcrOutcome>(outcome)
             ? VerificationStatus::kVerifiedFromOcr
             : VerificationStatus::kVerified;
}

}  // namespace pelr::domain::citations
