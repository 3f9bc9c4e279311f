// Attaching, detaching and recording the extraction of a document: the
// aggregate shape on "document-" + id with the document decision and the
// `documents` row. The matter is not looked at: the IPC commands resolve it
// and its trusted folder first.

#include <utility>

#include "actors/command_handlers.h"
#include "actors/command_patterns.h"
#include "domain/documents/document_aggregate.h"
#include "domain/documents/document_decisions.h"
#include "domain/stream_ids.h"
#include "readmodel/document_queries.h"
#include "readmodel/matter_document_rows.h"

namespace pelr::actors {

namespace documents = domain::documents;

namespace {

Result<void> run_document_command(const CommandActorState& state, const Uuid& document_id,
                                  const documents::DocumentCommand& command) {
  auto stored = run_aggregate_pattern<documents::DocumentAggregate>(
      state, domain::document_stream_id(document_id),
      [&](const documents::DocumentAggregate& document) {
        return documents::decide_document_command(document, command);
      },
      [](readmodel::RowWriter& rows, const auto& event) {
        return readmodel::apply_document_event(rows, event);
      },
      {kProjectionFailed, "document_id", document_id});
  if (!stored) return std::unexpected(std::move(stored.error()));
  return {};
}

}  // namespace

Result<void> execute_document_command(const CommandActorState& state, const Uuid& document_id) {
  return run_document_command(state, document_id,
                              documents::DetachDocument{.detached_at = state.now()});
}

Result<Uuid> handle(const CommandActorState& state, AttachDocument request) {
  Result<bool> attached =
      readmodel::is_attached_from(state.pool, request.matter_id, request.source_path);
  if (!attached) return std::unexpected(std::move(attached.error()));
  if (*attached) {
    return std::unexpected(already_attached_error(request.source_path));
  }
  Uuid document_id = Uuid::new_v4();
  Result<void> done =
      run_document_command(state, document_id,
                           documents::AttachDocument{.document_id = document_id,
                                                     .matter_id = request.matter_id,
                                                     .title = std::move(request.title),
                                                     .kind = request.kind,
                                                     .source_path = std::move(request.source_path),
                                                     .size_bytes = request.size_bytes,
                                                     .attached_at = state.now()});
  if (!done) return std::unexpected(std::move(done.error()));
  return document_id;
}

Result<void> handle(const CommandActorState& state, DetachDocument request) {
  return execute_document_command(state, request.document_id);
}

Result<void> handle(const CommandActorState& state, RecordExtraction request) {
  return run_document_command(
      state, request.document_id,
      documents::RecordExtraction{.extraction = std::move(request.extraction),
                                  .extracted_at = state.now()});
}

}  // namespace pelr::actors
