#pragma once

// The one JSON form of the citation records, wherever a citation is stored or
// shown (a table cell's event and column, chat messages, review rows).
//
//   CitationRef       {"number":2,"label":"[2]","documentId":"...","span":"..."}
//                     "documentId" and "span" are left out when absent, never
//                     written as null; read, a missing or null one is absent.
//                     "number" is a u32. Also read as an array of the four
//                     values in order (nulls standing for absent ones).
//   VerificationStatus "verified", "verified-from-ocr", "not-found", "pending"
//   VerifiedCitation  {"citation":{...},"verification":"verified"}
//
// Unknown keys are skipped; a repeated key or a missing required one ("number"
// before "label", "citation" before "verification") is refused.

#include "base/json/enum.h"
#include "base/json/record.h"
#include "domain/citations/citation_ref.h"

template <>
struct pelr::json::Codec<pelr::domain::citations::CitationRef> {
  static const Record<pelr::domain::citations::CitationRef>& shape();
};

template <>
struct pelr::json::Codec<pelr::domain::citations::VerificationStatus> {
  static const Enum<pelr::domain::citations::VerificationStatus>& shape();
};

template <>
struct pelr::json::Codec<pelr::domain::citations::VerifiedCitation> {
  static const Record<pelr::domain::citations::VerifiedCitation>& shape();
};
