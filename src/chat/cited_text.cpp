/*
 * Prepares a document's extracted text once as a single UTF-8 string, then judges quotes by
 * searching that string for their fragments. A caller makes one CitedText per document and passes
 * it to verify_cited_quote for as many citations as it has.
 */
#include "chat/cited_text.h"

#include <string.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "base/unicode.h"
#include "domain/citations/text_normalization.h"

namespace pelr::chat {

namespace {

namespace citations = domain::citations;
namespace documents = domain::documents;

}  // namespace

std::optional<CitedText> cited_text(const documents::ExtractionOutcome& outcome) {
  const std::vector<documents::Paragraph>* paragraphs = nullptr;
  CitedText cited;
  if (const auto* text = std::get_if<documents::TextOutcome>(&outcome)) {
    paragraphs = &text->paragraphs;
  } else if (const auto* ocr = std::get_if<documents::OcrOutcome>(&outcome)) {
    paragraphs = &ocr->paragraphs;
    cited.from_ocr = true;
  } else {
    return std::nullopt;
  }
  std::u32string chars;
  for (const documents::Paragraph& paragraph : *paragraphs) {
    // Nothing is put between paragraphs, so a fragment may run across a break: paragraphs that
    // normalise to "ab" and "cd" give "abcd", in which "bc" is found.
    citations::append_normalized(paragraph.text, chars, nullptr);
  }
  cited.text = base::encode_utf8(chars);
  return cited;
}

citations::VerificationStatus verify_cited_quote(const citations::CitationRef& citation,
                                                 const std::optional<CitedText>& cited) {
  using citations::VerificationStatus;
  if (!citation.span || !cited) return VerificationStatus::kNotFound;
  const std::vector<std::u32string> fragments = citations::split_quote_fragments(*citation.span);
  // all_of is true for an empty list, so without this check a quote with no fragments would count
  // as verified.
  if (fragments.empty()) return VerificationStatus::kNotFound;
  const std::string& text = cited->text;
  // The search for a fragment starts at the beginning of the text, so the order of the fragments
  // is not checked; a single missing one fails the quote.
  const bool all_found = std::ranges::all_of(fragments, [&](const std::u32string& fragment) {
    const std::string needle = base::encode_utf8(fragment);
    return needle.size() <= text.size() &&
           ::memmem(text.data(), text.size(), needle.data(), needle.size()) != nullptr;
  });
  if (!all_found) return VerificationStatus::kNotFound;
  return cited->from_ocr ? VerificationStatus::kVerifiedFromOcr : VerificationStatus::kVerified;
}

}  // namespace pelr::chat
