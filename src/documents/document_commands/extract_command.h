#pragma once

// Reading an attached document's text and recording it: the file is found in
// its matter's trusted folder as it is now (document_file.h), its text is
// read on the blocking pool (documents/extract.h), and the resulting
// Extraction is recorded on the document through the command actor (by way
// of `recorder`, which shares one write among extractions that finish
// together), which replaces the document's current extraction. Running it again reads the file
// again and records again.
//
// A problem of the file itself is not an error of the command: a file over
// 64 MiB, a PDF that cannot be loaded or is encrypted, a PDF whose reading
// passes a bound of `limits` (memory, time), a broken DOCX and a reader that
// fails are recorded as a `failed` outcome, and the command succeeds. A file over the limit is
// recognised by its size before anything is read, so at most 64 MiB + 1 bytes of any file are ever
// held in memory.
//
// Errors, and then nothing is recorded: those of open_document_file
// ("document not found: {}", "matter not found: {}", "the file is no longer
// in the folder", or a query's own), "the file is no longer in the folder"
// when reading the opened file fails, then the actor's refusal (a document
// detached while its text was being read: "document was detached; a removed
// document is not extracted") or ask error.
//
// Blocking on the caller's thread: the folder and the file are read here, the
// parsing runs as a task on `blocking` and is waited for, then the actor's
// reply. Other commands go on meanwhile: the pool starts a worker for every
// task that finds none idle. Several extractions may run at once, also of one document; the last
// recorded is current.

#include "actors/extraction_recorder.h"
#include "base/clock.h"
#include "base/concurrency/task_pool.h"
#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "documents/pdf/reading_limits.h"

namespace pelr::documents {

// `clock` gives `extractedAt`: the moment the file had been read, before the
// parsing starts.
Result<void> extract_document(const base::sqlite::Pool& read_pool,
                              const actors::ExtractionRecorder& recorder, base::TaskPool& blocking,
                              const Uuid& document_id,
                              const base::Clock& clock = base::real_clock(),
                              const pdf::ReadingLimits& limits = {});

}  // namespace pelr::documents
