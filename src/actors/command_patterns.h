#pragma once

// The shapes in which the command actor runs a request (command_actor.h), for
// the request handlers only. Everything here runs on the command actor's
// thread.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "actors/command_actor.h"
#include "actors/command_errors.h"
#include "base/result.h"
#include "base/uuid.h"
#include "readmodel/row_writer.h"
#include "store/append.h"
#include "store/records.h"
#include "store/rehydrate.h"

namespace pelr::actors {

inline constexpr std::string_view kCommandLogTarget = "actors::command";

inline constexpr std::string_view kProjectionFailed =
    "post-append projection apply failed; event is durable, read model will recover on next "
    "rebuild";
inline constexpr std::string_view kMatterProjectionFailed =
    "matter decision appended but the projection failed \u2014 the next rebuild recovers the row";
inline constexpr std::string_view kChatProjectionFailed =
    "post-append chat projection apply failed; event is durable, read model will recover on next "
    "rebuild";

// What to log when a read-table update fails after a durable append: the
// message, and the aggregate's id under its field name.
struct ProjectionLog {
  std::string_view message;
  std::string_view id_field;
  Uuid id;
};

// One ERROR record, target "actors::command", with the id field and `error`.
void log_projection_failure(const ProjectionLog& log, const Error& error);

// Applies each stored event, in order, to the read tables through `apply`
// (Result<void>(readmodel::RowWriter&, const StoredEvent&)), on one pooled
// connection. A failure is logged and the next event is applied all the same;
// without a connection every event's update fails and is logged.
template <class Event, class Apply>
void apply_to_read_tables(const CommandActorState& state,
                          const std::vector<store::StoredEvent<Event>>& events, Apply&& apply,
                          const ProjectionLog& log) {
  if (events.empty()) return;
  Result<base::sqlite::PooledConnection> connection = state.pool.acquire();
  if (!connection) {
    for (std::size_t i = 0; i < events.size(); ++i) log_projection_failure(log, connection.error());
    return;
  }
  readmodel::RowWriter rows(**connection);
  for (const store::StoredEvent<Event>& event : events) {
    Result<void> applied = apply(rows, event);
    if (!applied) log_projection_failure(log, applied.error());
  }
}

// The events of `decided` in envelopes of the codec's kind with fresh ids.
template <class Codec>
std::vector<store::NewEvent<typename Codec::Event>> envelopes(
    std::vector<typename Codec::Event> decided) {
  std::vector<store::NewEvent<typename Codec::Event>> batch;
  batch.reserve(decided.size());
  for (auto& event : decided) {
    batch.push_back(store::build_event_envelope<Codec>(Uuid::new_v4(), std::nullopt, std::nullopt,
                                                       std::move(event)));
  }
  return batch;
}

// The aggregate shape: rehydrate `stream_id` as an A, `decide(state)` (giving
// Result<std::vector<Event>>), append the decided batch under the rehydrated
// expected version, apply it. Returns the stored events, none when the decision
// yielded none (nothing is appended or applied then).
template <store::Aggregate A, class Decide, class Apply>
Result<std::vector<store::StoredEvent<typename A::Codec::Event>>> run_aggregate_pattern(
    const CommandActorState& state, std::string_view stream_id, Decide&& decide, Apply&& apply,
    const ProjectionLog& log) {
  using Codec = typename A::Codec;
  Result<store::Rehydrated<A>> loaded = store::rehydrate_aggregate<A>(*state.store, stream_id);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  auto decided = std::forward<Decide>(decide)(std::as_const(loaded->state));
  if (!decided) return std::unexpected(std::move(decided.error()));
  auto stored = store::append_to_stream<Codec>(*state.store, stream_id, loaded->expected,
                                               envelopes<Codec>(std::move(*decided)));
  if (!stored) return std::unexpected(std::move(stored.error()));
  apply_to_read_tables(state, *stored, std::forward<Apply>(apply), log);
  return stored;
}

// The head lookup: the stream's head among those listed under its id as a
// prefix, taken only when its id is exactly `stream_id`. No head: no_stream();
// a head at the last version: kStreamOverflow for `kind`; else exact(last + 1).
// A listing failure is returned unchanged. The stream is not read.
Result<store::ExpectedVersion> expected_version_from_head(const store::SqlEventStore& store,
                                                          std::string_view stream_id,
                                                          HeadStream kind);

// The head shape up to the append: `events`, in order, after the stream's
// head, in one append.
template <class Codec>
Result<std::vector<store::StoredEvent<typename Codec::Event>>> append_at_head(
    const CommandActorState& state, std::string_view stream_id, HeadStream kind,
    std::vector<typename Codec::Event> events) {
  Result<store::ExpectedVersion> expected =
      expected_version_from_head(*state.store, stream_id, kind);
  if (!expected) return std::unexpected(std::move(expected.error()));
  return store::append_to_stream<Codec>(*state.store, stream_id, *expected,
                                        envelopes<Codec>(std::move(events)));
}

// The same for one event.
template <class Codec>
Result<std::vector<store::StoredEvent<typename Codec::Event>>> append_at_head(
    const CommandActorState& state, std::string_view stream_id, HeadStream kind,
    typename Codec::Event event) {
  std::vector<typename Codec::Event> one;
  one.push_back(std::move(event));
  return append_at_head<Codec>(state, stream_id, kind, std::move(one));
}

// The head shape of the streams with read tables: append `events` at the
// head in one append, fail with the kind's no-event text when the store
// returned nothing, apply the stored events.
template <class Codec, class Apply>
Result<void> record_batch_at_head(const CommandActorState& state, std::string_view stream_id,
                                  HeadStream kind, std::vector<typename Codec::Event> events,
                                  Apply&& apply, const ProjectionLog& log) {
  auto stored = append_at_head<Codec>(state, stream_id, kind, std::move(events));
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (stored->empty()) return std::unexpected(head_no_event_error(kind, stream_id));
  apply_to_read_tables(state, *stored, std::forward<Apply>(apply), log);
  return {};
}

// The same for one event.
template <class Codec, class Apply>
Result<void> record_at_head(const CommandActorState& state, std::string_view stream_id,
                            HeadStream kind, typename Codec::Event event, Apply&& apply,
                            const ProjectionLog& log) {
  std::vector<typename Codec::Event> one;
  one.push_back(std::move(event));
  return record_batch_at_head<Codec>(state, stream_id, kind, std::move(one),
                                     std::forward<Apply>(apply), log);
}

}  // namespace pelr::actors
