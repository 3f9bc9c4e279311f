/*
 * GoogleTest finds these overloads by argument-dependent lookup, which is why they sit in the
 * namespace of the types they print. A paragraph prints with its text, while text and OCR outcomes
 * print only a paragraph count and a few fields, so two unequal outcomes can look alike in a
 * failure message.
 */
#pragma once

// Test-only: readable gtest output for extraction values.

#include <ostream>

#include "domain/documents/extraction.h"

namespace pelr::domain::documents {

inline void PrintTo(const Paragraph& p, std::ostream* os) {
  *os << "{page " << p.page << ", index " << p.index << ", clause "
      << (p.clause_number ? *p.clause_number : "-") << ", \"" << p.text << "\"}";
}

inline void PrintTo(const TextOutcome& text, std::ostream* os) {
  *os << "text (" << text.paragraphs.size() << " paragraphs, header "
      << text.running_header.value_or("-") << ", footer " << text.running_footer.value_or("-")
      << ")";
}

inline void PrintTo(const OcrOutcome& ocr, std::ostream* os) {
  *os << "ocr (" << ocr.paragraphs.size() << " paragraphs, " << ocr.engine << ")";
}

inline void PrintTo(const NoTextLayerOutcome&, std::ostream* os) {
  *os << "noTextLayer";
}

inline void PrintTo(const FailedOutcome& failed, std::ostream* os) {
  *os << "failed \"" << failed.reason << "\"";
}

}  // namespace pelr::domain::documents
