/*
 * Turns extracted documents into the text put before a model. The list renderer pulls blocks one
 * at a time through the cursor function, which picks text and OCR outcomes and passes their
 * paragraphs to the single-block renderer. Title, engine and body are defused there before the
 * real delimiters go around them, so a finished block must not be defused again.
 */
#include "host/document_blocks.h"

#include <variant>

namespace pelr::host {

namespace {

namespace documents = domain::documents;

// Replaces each non-overlapping `from` (three ASCII bytes), scanning left to
// right, with `to`.
std::string replace_triples(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // For "a<<<<b" the match at 1 copies "a", writes the replacement and sets start to 4, so the
  // fourth "<" is kept. Searching on from start means replaced text is not scanned again.
  for (std::size_t at = text.find(from); at != std::string_view::npos;
       at = text.find(from, start)) {
    out.append(text, start, at - start);
    out.append(to);
    start = at + from.size();
  }
  out.append(text, start);
  return out;
}

}  // namespace

std::string neutralise_delimiters(std::string_view text) {
  std::string opened = replace_triples(text, "<<<", "\u2039\u2039\u2039");
  return replace_triples(opened, ">>>", "\u203A\u203A\u203A");
}

std::string neutralise_attribute(std::string_view text) {
  std::string out = neutralise_delimiters(text);
  for (char& c : out) {
    if (c == '"') c = '\'';
  }
  return out;
}

std::string render_document_block(const Uuid& document_id, std::string_view title,
                                  std::span<const documents::Paragraph> paragraphs,
                                  std::optional<std::string_view> ocr_engine) {
  std::string body;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) body += '\n';
    body += paragraphs[i].text;
  }
  std::string block = "<<<DOCUMENT id=" + document_id.to_string() + " title=\"" +
                      neutralise_attribute(title) + "\"";
  if (ocr_engine) block += " source=\"ocr:" + neutralise_attribute(*ocr_engine) + "\"";
  block += ">>>\n";
  block += neutralise_delimiters(body);
  block += "\n<<<END DOCUMENT>>>";
  return block;
}

std::optional<std::string> next_document_block(std::span<const readmodel::Document>& cursor) {
  while (!cursor.empty()) {
    const readmodel::Document& document = cursor.front();
    // Moves on before the checks, so a skipped document cannot stall the loop and a rendered one
    // is not returned twice. The reference above stays valid, since the span only views the
    // records.
    cursor = cursor.subspan(1);
    if (!document.extraction) continue;
    const documents::ExtractionOutcome& outcome = document.extraction->outcome;
    if (const auto* text = std::get_if<documents::TextOutcome>(&outcome)) {
      return render_document_block(document.id, document.title, text->paragraphs, std::nullopt);
    }
    if (const auto* ocr = std::get_if<documents::OcrOutcome>(&outcome)) {
      return render_document_block(document.id, document.title, ocr->paragraphs, ocr->engine);
    }
  }
  return std::nullopt;
}

std::optional<std::string> render_document_blocks(std::span<const readmodel::Document> documents) {
  std::optional<std::string> blocks;
  // The span was passed by value, so the caller's own view does not move.
  while (std::optional<std::string> block = next_document_block(documents)) {
    if (blocks) {
      *blocks += '\n';
    } else {
      blocks.emplace(kDocumentsPreface);
    }
    *blocks += *block;
  }
  return blocks;
}

}  // namespace pelr::host
