#pragma once

// The one JSON form of `Extraction`: the `extracted` event's "extraction", the
// documents read table's extraction column and the front end's document view.
//
//   {"pageCount":3,
//    "outcome":{"type":"text","paragraphs":[{"page":1,"index":0,"text":"..."}],
//               "runningHeader":"..."},
//    "extractedAt":"2025-03-01T09:15:00Z"}
//
// Written: keys camelCase in the order above; the outcome's "type" first, then
// its fields ("text": paragraphs, runningHeader, runningFooter; "ocr":
// paragraphs, engine, meanConfidence; "noTextLayer": nothing; "failed":
// reason); a paragraph as page, index, clauseNumber, text. An absent optional
// key (runningHeader, runningFooter, meanConfidence, clauseNumber) is left
// out, never written as null.
//
// Read: keys in any order, unknown keys skipped at every level, optional keys
// missing or null read as absent, a repeated key or a missing required one
// refused; each record may also be an array of its fields in order
// (Extraction 3, Paragraph 4, outcome: the tag then Text 3, Ocr 3, Failed 1,
// NoTextLayer none). The outcome's tag may stand anywhere in its object and
// may also be given as the variant's index (0 text .. 3 failed), which the
// writer never produces. pageCount, page and index are u32, meanConfidence u8.

#include <string>
#include <string_view>

#include "base/json/record.h"
#include "base/json/tagged.h"
#include "base/result.h"
#include "domain/documents/extraction.h"

template <>
struct pelr::json::Codec<pelr::domain::documents::Paragraph> {
  static const Record<pelr::domain::documents::Paragraph>& shape();
};

template <>
struct pelr::json::Codec<pelr::domain::documents::ExtractionOutcome> {
  static const TaggedEnum<pelr::domain::documents::ExtractionOutcome>& shape();
};

template <>
struct pelr::json::Codec<pelr::domain::documents::Extraction> {
  static const Record<pelr::domain::documents::Extraction>& shape();
};

namespace pelr::domain::documents {

// The compact text of `extraction`.
std::string serialize_extraction(const Extraction& extraction);

// One whole text holding an extraction; errors carry their place.
Result<Extraction> parse_extraction(std::string_view text);

}  // namespace pelr::domain::documents
