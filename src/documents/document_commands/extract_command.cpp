#include "documents/document_commands/extract_command.h"

#include <optional>
#include <string>
#include <utility>

#include "base/concurrency/one_shot.h"
#include "documents/document_commands/document_command_errors.h"
#include "documents/document_commands/document_file.h"
#include "documents/extract.h"

namespace pelr::documents {

namespace {

using domain::documents::DocumentKind;
using domain::documents::Extraction;
using domain::documents::FailedOutcome;

// The text of `bytes`, read by a task on `blocking`. A task that never
// delivers (the pool could not start it) gives the cancelled outcome; a
// reader's own failure is already an outcome of extract_document_text.
Extraction extract_on_pool(base::TaskPool& blocking, std::string bytes, DocumentKind kind,
                           UtcTime extracted_at, const pdf::ReadingLimits& limits) {
  auto [sender, receiver] = base::OneShot<Extraction>::open();
  try {
    blocking.spawn([sender = std::move(sender), bytes = std::move(bytes), kind, extracted_at,
                    limits]() mutable {
      sender.send(extract_document_text(std::move(bytes), kind, extracted_at, limits));
    });
  } catch (...) {
    // The task, and with it the sender, is gone: received as no reply below.
  }
  std::optional<Extraction> extraction = receiver.receive();
  if (!extraction) return {0, FailedOutcome{"the file could not be read"}, extracted_at};
  return std::move(*extraction);
}

UtcTime now(const base::Clock& clock) {
  return UtcTime::from_system(clock.system_now());
}

}  // namespace

Result<void> extract_document(const base::sqlite::Pool& read_pool,
                              const actors::ExtractionRecorder& recorder, base::TaskPool& blocking,
                              const Uuid& document_id, const base::Clock& clock,
                              const pdf::ReadingLimits& limits) {
  Result<DocumentFile> found = open_document_file(read_pool, document_id);
  if (!found) return fail(std::move(found.error()));

  Extraction extraction;
  std::uint64_t size = found->file.size_bytes();
  if (size > kMaxDocumentBytes) {
    extraction = {0, FailedOutcome{too_large_reason(size)}, now(clock)};
  } else {
    Result<std::string> bytes = found->file.read(kMaxDocumentBytes);
    if (!bytes) return fail(file_gone());
    UtcTime extracted_at = now(clock);
    extraction =
        extract_on_pool(blocking, std::move(*bytes), found->document.kind, extracted_at, limits);
  }
  return recorder.record(
      actors::RecordExtraction{.document_id = document_id, .extraction = std::move(extraction)});
}

}  // namespace pelr::documents
