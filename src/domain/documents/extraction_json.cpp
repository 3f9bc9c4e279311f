/*
 * Describes the extraction as nested static tables: Extraction holds an outcome, and the text and
 * OCR outcomes hold lists of Paragraph. Writing and reading both go through these tables, so a key
 * is spelled in one place for both directions.
 */
#include "domain/documents/extraction_json.h"

#include "base/json/codec.h"

namespace pelr::json {

using namespace pelr::domain::documents;

// Field order matters beyond appearance: it is the order written and the order in which the array
// form is read, so swapping page and index would silently exchange two numbers.
const Record<Paragraph>& Codec<Paragraph>::shape() {
  static const Record<Paragraph> r{
      "Paragraph", field("page", &Paragraph::page), field("index", &Paragraph::index),
      field("clauseNumber", &Paragraph::clause_number, omit_when_absent),
      field("text", &Paragraph::text)};
  return r;
}

// With index_tags on, a tag may be a position in this list, such as 2 for "noTextLayer". Inserting
// a variant before the end would shift the meaning of later numbers.
const TaggedEnum<ExtractionOutcome>& Codec<ExtractionOutcome>::shape() {
  static const TaggedEnum<ExtractionOutcome> e{
      {.name = "ExtractionOutcome", .index_tags = true},
      variant<TextOutcome>("text", "Text", field("paragraphs", &TextOutcome::paragraphs),
                           field("runningHeader", &TextOutcome::running_header, omit_when_absent),
                           field("runningFooter", &TextOutcome::running_footer, omit_when_absent)),
      variant<OcrOutcome>("ocr", "Ocr", field("paragraphs", &OcrOutcome::paragraphs),
                          field("engine", &OcrOutcome::engine),
                          field("meanConfidence", &OcrOutcome::mean_confidence, omit_when_absent)),
      variant<NoTextLayerOutcome>("noTextLayer", "NoTextLayer"),
      variant<FailedOutcome>("failed", "Failed", field("reason", &FailedOutcome::reason)),
  };
  return e;
}

const Record<Extraction>& Codec<Extraction>::shape() {
  static const Record<Extraction> r{"Extraction", field("pageCount", &Extraction::page_count),
                                    field("outcome", &Extraction::outcome),
                                    field("extractedAt", &Extraction::extracted_at)};
  return r;
}

}  // namespace pelr::json

namespace pelr::domain::documents {

std::string serialize_extraction(const Extraction& extraction) {
  return json::write(extraction);
}

Result<Extraction> parse_extraction(std::string_view text) {
  return json::read_text<Extraction>(text);
}

}  // namespace pelr::domain::documents
