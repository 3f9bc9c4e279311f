#pragma once

#include <cstdint>
#include <string>

#include "base/utc_time.h"
#include "documents/pdf/reading_limits.h"
#include "domain/documents/document_kind.h"
#include "domain/documents/extraction.h"

namespace pelr::documents {

// No file larger than this is parsed (a file of exactly this size is).
inline constexpr std::uint64_t kMaxDocumentBytes = 64 * 1024 * 1024;

// "too large to process ({} MB); the limit is {} MB": the size in MiB rounded
// up, then 64. The reason recorded for a file over kMaxDocumentBytes; a caller
// that learns the size before reading the file can record it without reading.
std::string too_large_reason(std::uint64_t size);

// Reads the text of a file's bytes as a document of `kind` (the body of the
// blocking extraction task): a file over the limit, a PDF (with its page count)
// or a DOCX (page count 0, no running lines). Always returns an Extraction
// stamped `extracted_at`: every problem of the file, an exception escaping a
// reader included ("the file could not be read — it appears to be corrupt or
// malformed"), becomes a `failed` outcome. A PDF is read within `limits`. No
// input or output of its own; the bytes are released before it returns. Any
// thread may call it.
domain::documents::Extraction extract_document_text(std::string bytes,
                                                    domain::documents::DocumentKind kind,
                                                    UtcTime extracted_at,
                                                    const pdf::ReadingLimits& limits = {});

}  // namespace pelr::documents
