// Attaching, detaching and recording the extraction of a document: the
// aggregate shape on "document-" + id with the document decision and the
// `documents` row. The matter is not looked at: the IPC commands resolve it
// and its trusted folder first.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "actors/command_handlers.h"
#include "actors/command_patterns.h"
#include "actors/document_batch.h"
#include "domain/documents/document_aggregate.h"
#include "domain/documents/document_decisions.h"
#include "domain/stream_ids.h"
#include "readmodel/document_queries.h"
#include "readmodel/matter_document_rows.h"

namespace pelr::actors {

namespace documents = domain::documents;

namespace {

// The shared path of the single-document requests: they differ only in the command they build,
// while the decision, the row update and the failure log are the same.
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
  // The stored events are dropped here, so a decision that yields none also counts as success.
  if (!stored) return std::unexpected(std::move(stored.error()));
  return {};
}

// Takes the request by value and moves its strings out. A caller that passes its request with
// std::move and still needs source_path afterwards has to copy it first.
documents::AttachDocument attach_command(const Uuid& document_id, AttachDocument request,
                                         UtcTime attached_at) {
  return {.document_id = document_id,
          .matter_id = request.matter_id,
          .title = std::move(request.title),
          .kind = request.kind,
          .source_path = std::move(request.source_path),
          .size_bytes = request.size_bytes,
          .attached_at = attached_at};
}

// The duplicate test of AttachDocument: a document of the matter with this
// source path already.
Result<void> check_not_attached(const CommandActorState& state, const AttachDocument& request) {
  // A lookup that fails is returned as an error, not taken as "not attached", so no document is
  // attached while the answer is unknown.
  Result<bool> attached =
      readmodel::is_attached_from(state.pool, request.matter_id, request.source_path);
  if (!attached) return std::unexpected(std::move(attached.error()));
  if (*attached) return std::unexpected(already_attached_error(request.source_path));
  return {};
}

}  // namespace

// The clock is read when the command is built, before the document's stream is loaded.
Result<void> execute_document_command(const CommandActorState& state, const Uuid& document_id) {
  return run_document_command(state, document_id,
                              documents::DetachDocument{.detached_at = state.now()});
}

// The duplicate test has to run here, ahead of the decision: each new document gets a stream of
// its own, so its aggregate cannot show what else the matter holds.
Result<Uuid> handle(const CommandActorState& state, AttachDocument request) {
  if (Result<void> free = check_not_attached(state, request); !free) {
    return std::unexpected(std::move(free.error()));
  }
  // The id is made before the command because it names the stream and goes into the command as
  // well. It is also the reply, so the stored events need not be searched for it.
  Uuid document_id = Uuid::new_v4();
  Result<void> done = run_document_command(
      state, document_id, attach_command(document_id, std::move(request), state.now()));
  if (!done) return std::unexpected(std::move(done.error()));
  return document_id;
}

// The steps of AttachDocument up to the append, for each document in turn;
// then one write for all of them.
Result<std::vector<Result<Uuid>>> handle(const CommandActorState& state, AttachDocuments request) {
  std::vector<Result<Uuid>> replies;
  replies.reserve(request.documents.size());
  // Holds indexes into replies. With three documents of which the second is refused, it ends as 0
  // and 2.
  std::vector<std::size_t> decided;  // the replies that wait for the write
  // Matter and path pairs accepted so far in this request. The read rows cannot show them, since
  // they are written only after the loop; the matter is part of the key, so two matters may attach
  // the same path.
  std::set<std::pair<Uuid, std::string>> in_batch;
  DocumentBatch batch(state);
  for (AttachDocument& document : request.documents) {
    Result<void> free = check_not_attached(state, document);
    // Copied before the document is moved into its command below, because the key is still needed
    // for the insert at the end of the pass.
    std::pair<Uuid, std::string> key{document.matter_id, document.source_path};
    if (free && in_batch.contains(key)) {
      free = std::unexpected(already_attached_error(document.source_path));
    }
    const Uuid document_id = Uuid::new_v4();
    if (free) {
      free =
          batch.decide(document_id, attach_command(document_id, std::move(document), state.now()));
    }
    if (!free) {
      replies.emplace_back(std::unexpected(std::move(free.error())));
      continue;
    }
    // Inserted only after the decision succeeded, so a refused document does not block a later one
    // with the same path.
    in_batch.insert(std::move(key));
    // Taken before the reply is added, when the size equals the index that reply is about to get.
    decided.push_back(replies.size());
    replies.emplace_back(document_id);
  }
  // A failed write replaces just the ids handed out above. With decided holding 0 and 2, reply 1
  // keeps its own refusal. The outer result is a success even then, and the errors stand in the
  // replies.
  if (Result<void> written = batch.write(); !written) {
    for (std::size_t i : decided) replies[i] = std::unexpected(written.error());
  }
  return replies;
}

Result<void> handle(const CommandActorState& state, DetachDocument request) {
  return execute_document_command(state, request.document_id);
}

// No duplicate test precedes this one: whether the extraction is accepted rests on the document's
// own state, which the decision sees.
Result<void> handle(const CommandActorState& state, RecordExtraction request) {
  return run_document_command(
      state, request.document_id,
      documents::RecordExtraction{.extraction = std::move(request.extraction),
                                  .extracted_at = state.now()});
}

Result<std::vector<Result<void>>> handle(const CommandActorState& state,
                                         RecordExtractions request) {
  std::vector<Result<void>> replies;
  replies.reserve(request.extractions.size());
  DocumentBatch batch(state);
  for (RecordExtraction& one : request.extractions) {
    // Until the write, a success here means only that the decision passed. Each entry reads the
    // clock for itself, so extracted_at can differ within one request.
    replies.push_back(batch.decide(
        one.document_id, documents::RecordExtraction{.extraction = std::move(one.extraction),
                                                     .extracted_at = state.now()}));
  }
  if (Result<void> written = batch.write(); !written) {
    for (Result<void>& reply : replies) {
      // No index list is needed as for attaching: the replies that are still successes are exactly
      // those waiting for the write, and refusals keep their own error.
      if (reply) reply = std::unexpected(written.error());
    }
  }
  return replies;
}

}  // namespace pelr::actors
