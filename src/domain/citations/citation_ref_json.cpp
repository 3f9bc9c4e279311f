/*
 * Defines the JSON shapes of citations and their check results as three shared tables, each built
 * on first use; the verified citation nests the other two through its field types.
 */
#include "domain/citations/citation_ref_json.h"

namespace pelr::json {

using namespace pelr::domain::citations;

const Record<CitationRef>& Codec<CitationRef>::shape() {
  // Field order matters beyond output, because the array form is read by position.
  static const Record<CitationRef> r{
      "CitationRef", field("number", &CitationRef::number), field("label", &CitationRef::label),
      field("documentId", &CitationRef::document_id, omit_when_absent),
      field("span", &CitationRef::span, omit_when_absent)};
  return r;
}

const Enum<VerificationStatus>& Codec<VerificationStatus>::shape() {
  static const Enum<VerificationStatus> e{
      {"verified", VerificationStatus::kVerified},
      {"verified-from-ocr", VerificationStatus::kVerifiedFromOcr},
      {"not-found", VerificationStatus::kNotFound},
      {"pending", VerificationStatus::kPending},
  };
  return e;
}

const Record<VerifiedCitation>& Codec<VerifiedCitation>::shape() {
  // Both fields are required, so the struct's kPending default does not stand in for a missing
  // key.
  static const Record<VerifiedCitation> r{"VerifiedCitation",
                                          field("citation", &VerifiedCitation::citation),
                                          field("verification", &VerifiedCitation::verification)};
  return r;
}

}  // namespace pelr::json
