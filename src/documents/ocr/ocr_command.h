#pragma once

// Reading a scanned PDF with a vision model and recording what it read: the
// `ocr_document` command. Only a document whose current outcome is
// noTextLayer (a scan) is read. The model routed to the job of reading
// scanned documents first gets the whole PDF in one request; when its
// provider takes no PDF (the call ends in unsupported content), the pictures
// of the first 40 pages go one request per page (page_pictures.h), at most 4
// at a time, each picture made by the worker that sends it; MuPDF reads them
// within a document's memory bound (pdf/reading_limits.h), and a picture past
// it is not sent. The transcription becomes the document's `ocr` outcome
// (paragraph indexes from 0 and running on across pages; a whole-PDF reading
// puts every paragraph on page 1), recorded through the command actor like a
// text extraction, with the page count of the scan's extraction and engine
// "<provider>/<model>". A page whose request fails adds nothing and fails
// nothing; a scan no page of which could be read records `ocr` with no
// paragraphs.
//
// Errors, and then nothing is recorded, in the order they are met:
//   - the document query's own, "document not found: {}";
//   - kNotAScan "only a scan can be read — this document already has text",
//     for every other outcome or none, before the matter or file is looked at;
//   - "matter not found: {}" or the matter query's own, "the file is no
//     longer in the folder" (no trusted folder, the folder or file cannot be
//     opened or read);
//   - "too large to process ({} MB); the limit is 64 MB" for a file over
//     64 MiB, told by its size before it is read: the whole file is held and
//     encoded in one request;
//   - the routing's refusal ("No model is set for reading scanned documents.
//     ..."), the client builder's provider error;
//   - the whole-PDF call's error text, unless it is unsupported content;
//   - kPagesUnreadable "this file could not be opened to read its pages: {}"
//     with MuPDF's description;
//   - the actor's refusal (a document detached meanwhile) or ask error.
//
// Blocking on the caller's thread (queries, the file, the model calls, the
// actor); the page requests run on worker threads of their own. Writes no
// log lines and sends no notifications. Several runs may go at once, each
// with its own limit of 4; the last recorded is current.

#include "base/clock.h"
#include "base/result.h"
#include "base/uuid.h"
#include "host/app_state.h"

namespace pelr::documents::ocr {

enum class OcrError { kNotAScan, kPagesUnreadable };

// At most this many page requests are in flight in one run.
inline constexpr std::size_t kMaxPageRequests = 4;

// `clock` gives `extractedAt`, taken after the model calls.
Result<void> ocr_document(const host::AppState& state, const Uuid& document_id,
                          const base::Clock& clock = base::real_clock());

}  // namespace pelr::documents::ocr
