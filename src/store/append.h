#pragma once

// Appending a batch of new events to the end of one stream, all or nothing;
// and batches to several streams in one transaction (append_to_streams).
//
//   Result<std::vector<StoredEvent<NoteEvent>>> stored = append_to_stream<NoteEventCodec>(
//       store, "note-1", ExpectedVersion::exact(3), std::move(events));
//
// In this order:
//   1. An empty batch returns an empty list at once: nothing is read, checked,
//      written or published, and the expected version is ignored.
//   2. Every event's JSON is written (the codec cannot fail).
//   3. A batch of more than 4294967295 events fails with kBatchTooLarge.
//   4. One pooled connection takes the write lock (on SQLite BEGIN IMMEDIATE,
//      the database's one write lock; on PostgreSQL a lock on this stream held
//      until the transaction ends) and reads the stream's head inside that
//      transaction, so what it checks cannot change before the commit
//      (kDatabase, or kRowDecode for a head row that does not decode).
//   5. The head is checked by plan_append: kStreamExists, kVersionOverflow,
//      kConcurrencyConflict, in that order.
//   6. The new head's time is read from the store's clock, then each event
//      reads the clock for its own created_utc, so times in a batch may differ.
//   7. The head is upserted, one row inserted per event, and the transaction
//      committed. Any failure (a duplicate event id, a version already taken)
//      is kDatabase and rolls everything back.
//   8. After the commit a CommittedBatch, then the rows, are published.
//
// The returned events are those built in memory (never read back), with the
// created_utc that was written. A failure leaves nothing of the batch stored
// and nothing published.
//
// Two appends to one stream at once are serialised by the write lock, on
// either database: the second sees the first one's head and fails with
// kConcurrencyConflict (or, with any(), continues after it). Call from any
// thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "store/event_codec.h"
#include "store/records.h"
#include "store/sql_event_store.h"

namespace pelr::store {

// kBatchTooLarge when `count` exceeds 4294967295.
Result<void> check_batch_size(std::uint64_t count);

// The versions a batch of `count` events (1 to 4294967295) gets on a stream
// whose head is `head` (none when the stream does not exist), or the error of
// the first check that fails:
//   no_stream() and a head exists          kStreamExists
//   head's last version + count > max      kVersionOverflow
//   exact(e) and e is not the next version kConcurrencyConflict {stream_id, e, next}
// The arithmetic is 64-bit, so no version ever wraps. Pure.
struct AppendPlan {
  std::uint32_t first_version;
  std::uint32_t last_version;

  friend bool operator==(const AppendPlan&, const AppendPlan&) = default;
};
Result<AppendPlan> plan_append(std::string_view stream_id, const std::optional<StreamInfo>& head,
                               std::uint64_t count, ExpectedVersion expected);

// An event whose data is already its stored JSON text.
struct PendingEvent {
  Uuid id;
  std::optional<Uuid> correlation_id;
  std::optional<Uuid> causation_id;
  std::string name;
  std::string data;
  bool has_metadata = false;
};

// What the append gave the batch: the first version (the others follow) and
// each event's created_utc.
struct AppendStamps {
  std::uint32_t first_version = 0;
  std::vector<UtcTime> created_utc;
};

// Steps 3 to 8 above for events already written as text.
Result<AppendStamps> append_pending(const SqlEventStore& store, std::string_view stream_id,
                                    ExpectedVersion expected, std::vector<PendingEvent> events);

// One stream's part of an append to several streams.
struct PendingStreamAppend {
  std::string stream_id;
  ExpectedVersion expected;
  std::vector<PendingEvent> events;
};

// The steps above for each stream in turn, all inside one write transaction
// and one commit: either every stream's checks pass and all their events are
// stored, or nothing is stored and nothing published (the first failure is
// returned). After the commit each stream's batch is published, in the given
// order. A stream with no events is passed over (its stamps stay empty). A
// stream named twice gets its second batch after its first, as two appends
// one after the other would. The streams' locks (on PostgreSQL) are taken in
// the given order and held to the commit. Returns the stamps in the given
// order.
Result<std::vector<AppendStamps>> append_pending_to_streams(
    const SqlEventStore& store, std::vector<PendingStreamAppend> appends);

// The stored form of `events` appended to `stream_id` with `stamps`.
template <EventCodec C>
std::vector<StoredEvent<typename C::Event>> stored_events(
    std::string_view stream_id, std::vector<NewEvent<typename C::Event>> events,
    const AppendStamps& stamps) {
  std::vector<StoredEvent<typename C::Event>> stored;
  stored.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    NewEvent<typename C::Event>& event = events[i];
    stored.push_back({.id = event.id,
                      .correlation_id = event.correlation_id,
                      .causation_id = event.causation_id,
                      .stream_id = std::string(stream_id),
                      .version = static_cast<std::uint32_t>(stamps.first_version + i),
                      .name = std::move(event.name),
                      .data = std::move(event.data),
                      .metadata = event.metadata,
                      .created_utc = stamps.created_utc[i]});
  }
  return stored;
}

template <EventCodec C>
std::vector<PendingEvent> pending_events(const std::vector<NewEvent<typename C::Event>>& events) {
  std::vector<PendingEvent> pending;
  pending.reserve(events.size());
  for (const NewEvent<typename C::Event>& event : events) {
    pending.push_back({event.id, event.correlation_id, event.causation_id, event.name,
                       C::write(event.data), event.metadata.has_value()});
  }
  return pending;
}

template <EventCodec C>
Result<std::vector<StoredEvent<typename C::Event>>> append_to_stream(
    const SqlEventStore& store, std::string_view stream_id, ExpectedVersion expected,
    std::vector<NewEvent<typename C::Event>> events) {
  if (events.empty()) return std::vector<StoredEvent<typename C::Event>>();
  Result<AppendStamps> stamps =
      append_pending(store, stream_id, expected, pending_events<C>(events));
  if (!stamps) return std::unexpected(std::move(stamps.error()));
  return stored_events<C>(stream_id, std::move(events), *stamps);
}

// One stream's new events for append_to_streams.
template <EventCodec C>
struct StreamAppend {
  std::string stream_id;
  ExpectedVersion expected;
  std::vector<NewEvent<typename C::Event>> events;
};

// append_to_stream for several streams in one transaction, all or nothing
// (append_pending_to_streams); the stored events of each, in the given order.
template <EventCodec C>
Result<std::vector<std::vector<StoredEvent<typename C::Event>>>> append_to_streams(
    const SqlEventStore& store, std::vector<StreamAppend<C>> appends) {
  std::vector<PendingStreamAppend> pending;
  pending.reserve(appends.size());
  for (const StreamAppend<C>& append : appends) {
    pending.push_back({append.stream_id, append.expected, pending_events<C>(append.events)});
  }
  Result<std::vector<AppendStamps>> stamps = append_pending_to_streams(store, std::move(pending));
  if (!stamps) return std::unexpected(std::move(stamps.error()));
  std::vector<std::vector<StoredEvent<typename C::Event>>> stored;
  stored.reserve(appends.size());
  for (std::size_t i = 0; i < appends.size(); ++i) {
    stored.push_back(
        stored_events<C>(appends[i].stream_id, std::move(appends[i].events), (*stamps)[i]));
  }
  return stored;
}

}  // namespace pelr::store
