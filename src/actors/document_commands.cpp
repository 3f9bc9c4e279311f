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
  Result<bool> attached =
      readmodel::is_attached_from(state.pool, request.matter_id, request.source_path);
  if (!attached) return std::unexpected(std::move(attached.error()));
  if (*attached) return std::unexpected(already_attached_error(request.source_path));
  return {};
}

Uuid document_of(const documents::DocumentEvent& event) {
  return std::visit([](const auto& data) { return data.document_id; }, event);
}

// Applies every stored event of `batches` to the read tables in one
// read-model transaction. A failing event is logged and the others are kept;
// when the transaction itself fails, each event is logged.
void apply_attached_rows(
    const CommandActorState& state,
    const std::vector<std::vector<store::StoredEvent<documents::DocumentEvent>>>& batches) {
  auto log_failure = [](const documents::DocumentEvent& event, const Error& error) {
    log_projection_failure({kProjectionFailed, "document_id", document_of(event)}, error);
  };
  auto log_every = [&](const Error& error) {
    for (const auto& batch : batches) {
      for (const auto& event : batch) log_failure(event.data, error);
    }
  };
  Result<base::sqlite::PooledConnection> connection = state.pool.acquire();
  if (!connection) return log_every(connection.error());
  readmodel::RowWriter rows(**connection);
  Result<void> together = rows.atomically([&]() -> Result<void> {
    for (const auto& batch : batches) {
      for (const auto& event : batch) {
        Result<void> applied = readmodel::apply_document_event(rows, event);
        if (!applied) log_failure(event.data, applied.error());
      }
    }
    return {};
  });
  if (!together) log_every(together.error());
}

}  // namespace

Result<void> execute_document_command(const CommandActorState& state, const Uuid& document_id) {
  return run_document_command(state, document_id,
                              documents::DetachDocument{.detached_at = state.now()});
}

Result<Uuid> handle(const CommandActorState& state, AttachDocument request) {
  if (Result<void> free = check_not_attached(state, request); !free) {
    return std::unexpected(std::move(free.error()));
  }
  Uuid document_id = Uuid::new_v4();
  Result<void> done = run_document_command(
      state, document_id, attach_command(document_id, std::move(request), state.now()));
  if (!done) return std::unexpected(std::move(done.error()));
  return document_id;
}

// The steps of AttachDocument up to the append, for each document in turn;
// then one append of every decided event and one row update.
Result<std::vector<Result<Uuid>>> handle(const CommandActorState& state, AttachDocuments request) {
  using Codec = documents::DocumentAggregate::Codec;
  std::vector<Result<Uuid>> replies;
  replies.reserve(request.documents.size());
  std::vector<store::StreamAppend<Codec>> appends;
  std::vector<std::size_t> appended;  // the reply of each append
  std::set<std::pair<Uuid, std::string>> in_batch;
  for (AttachDocument& document : request.documents) {
    Result<void> free = check_not_attached(state, document);
    if (free && in_batch.contains({document.matter_id, document.source_path})) {
      free = std::unexpected(already_attached_error(document.source_path));
    }
    if (!free) {
      replies.emplace_back(std::unexpected(std::move(free.error())));
      continue;
    }
    const Uuid document_id = Uuid::new_v4();
    const std::string stream = domain::document_stream_id(document_id);
    auto loaded = store::rehydrate_aggregate<documents::DocumentAggregate>(*state.store, stream);
    if (!loaded) {
      replies.emplace_back(std::unexpected(std::move(loaded.error())));
      continue;
    }
    std::pair<Uuid, std::string> key{document.matter_id, document.source_path};
    auto decided = documents::decide_document_command(
        loaded->state, attach_command(document_id, std::move(document), state.now()));
    if (!decided) {
      replies.emplace_back(std::unexpected(std::move(decided.error())));
      continue;
    }
    in_batch.insert(std::move(key));
    appends.push_back({stream, loaded->expected, envelopes<Codec>(std::move(*decided))});
    appended.push_back(replies.size());
    replies.emplace_back(document_id);
  }

  auto stored = store::append_to_streams<Codec>(*state.store, std::move(appends));
  if (!stored) {
    for (std::size_t i : appended) replies[i] = std::unexpected(stored.error());
    return replies;
  }
  apply_attached_rows(state, *stored);
  return replies;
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
