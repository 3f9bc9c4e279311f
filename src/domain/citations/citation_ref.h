#pragma once

// The citations of a model answer. One record, one JSON form, wherever a citation
// is stored or shown: chat threads, table cells and their events, review rows.
// Plain values; any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "base/uuid.h"

namespace pelr::domain::citations {

// One numbered reference to a passage of a document.
struct CitationRef {
  std::uint32_t number = 0;
  // "[", `number` in decimal, "]": what the answer shows, e.g. "[3]".
  std::string label;
  std::optional<Uuid> document_id;
  // The passage quoted word for word; a span read from a citation block is never
  // empty.
  std::optional<std::string> span;

  bool operator==(const CitationRef&) const = default;
};

// The outcome of checking a cited passage against the cited document, in this
// order. The check yields only the first three; `kPending` is for callers that show
// a citation before it is checked.
enum class VerificationStatus {
  kVerified,         // "verified"
  kVerifiedFromOcr,  // "verified-from-ocr": found, but in text transcribed from images
  kNotFound,         // "not-found"
  kPending,          // "pending"
};

struct VerifiedCitation {
  CitationRef citation;
  VerificationStatus verification = VerificationStatus::kPending;

  bool operator==(const VerifiedCitation&) const = default;
};

}  // namespace pelr::domain::citations
