/*
 * Gathers document decisions in memory, then stores them with one append. decide() loads a
 * document's stream at its first mention and keeps its state, expected version and pending events
 * in streams_; index_ leads later commands on that document to the same entry. write() comes once,
 * after the last decide(), since it moves the events out, and it touches the read rows only when
 * the append has succeeded.
 */
#include "actors/document_batch.h"

#include <utility>

#include "actors/command_patterns.h"
#include "domain/stream_ids.h"
#include "readmodel/matter_document_rows.h"
#include "store/append.h"
#include "store/rehydrate.h"

namespace pelr::actors {

namespace documents = domain::documents;

Result<void> DocumentBatch::decide(const Uuid& document_id,
                                   const documents::DocumentCommand& command) {
  auto found = index_.find(document_id);
  // A newly loaded stream stays in this local until its decision succeeds, so a refusal leaves
  // streams_ and index_ as they were.
  std::optional<Stream> fresh;
  if (found == index_.end()) {
    auto loaded = store::rehydrate_aggregate<documents::DocumentAggregate>(
        *state_.store, domain::document_stream_id(document_id));
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    fresh = Stream{document_id, std::move(loaded->state), loaded->expected, {}};
  }
  Stream& stream = fresh ? *fresh : streams_[found->second];
  auto decided = documents::decide_document_command(stream.state, command);
  if (!decided) return std::unexpected(std::move(decided.error()));
  for (documents::DocumentEvent& event : *decided) {
    // Applied at once so that a later command on this document sees it. The expected version keeps
    // its loaded value, as nothing has been stored yet.
    stream.state.apply(event);
    stream.events.push_back(std::move(event));
  }
  if (fresh) {
    index_.emplace(document_id, streams_.size());
    streams_.push_back(std::move(*fresh));
  }
  return {};
}

Result<void> DocumentBatch::write() {
  using Codec = documents::DocumentAggregate::Codec;
  if (streams_.empty()) return {};
  std::vector<store::StreamAppend<Codec>> appends;
  appends.reserve(streams_.size());
  for (Stream& stream : streams_) {
    appends.push_back({domain::document_stream_id(stream.document_id), stream.expected,
                       envelopes<Codec>(std::move(stream.events))});
  }
  auto stored = store::append_to_streams<Codec>(*state_.store, std::move(appends));
  if (!stored) return std::unexpected(std::move(stored.error()));

  auto log_failure = [](const Stream& stream, const Error& error) {
    log_projection_failure({kProjectionFailed, "document_id", stream.document_id}, error);
  };
  Result<base::sqlite::PooledConnection> connection = state_.pool.acquire();
  Result<void> together;
  if (connection) {
    readmodel::RowWriter rows(**connection);
    together = rows.atomically([&]() -> Result<void> {
      for (std::size_t s = 0; s < stored->size(); ++s) {
        for (const auto& event : (*stored)[s]) {
          Result<void> applied = readmodel::apply_document_event(rows, event);
          // The failure is logged but not returned: an error from this lambda would fail the whole
          // transaction, and the other rows with it.
          if (!applied) log_failure(streams_[s], applied.error());
        }
      }
      return {};
    });
  } else {
    together = std::unexpected(std::move(connection.error()));
  }
  // Covers a missing connection and a failed transaction, with one record per stored event. The
  // result is still success, because the events are already durable.
  if (!together) {
    for (std::size_t s = 0; s < stored->size(); ++s) {
      for (std::size_t e = 0; e < (*stored)[s].size(); ++e)
        log_failure(streams_[s], together.error());
    }
  }
  return {};
}

}  // namespace pelr::actors
