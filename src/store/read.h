#pragma once

// Reading one stream: its events whose versions lie in a range, in ascending
// version order, each turned back from its stored row into a StoredEvent.
//
//   Result<std::vector<StoredEvent<NoteEvent>>> events =
//       read_stream<NoteEventCodec>(store, "note-1", StreamReadRange::all());
//
// A stream that does not exist, or has no event in the range, gives an empty
// list. Every row is fetched before any is converted, and the first row that
// does not convert fails the whole read (kRowDecode, see row_decoding.h): one
// unreadable row makes its stream unreadable until it is mended. A failing
// statement, or a column missing or of the wrong type, is kDatabase.
//
// The row's own stream_id and name are returned unchanged; name is not
// compared with the codec's kind.
//
// One statement on one pooled connection, outside any transaction, so a read
// sees a committed batch whole or not at all. Call from any thread.
//
// read_whole_streams reads many streams whole at once, for a caller that goes
// through a listing stream by stream (the launch rebuild): one statement for
// up to kStreamsPerRead streams instead of one per stream. Each stream gives
// what read_stream(store, id, all()) would give, its own failure included: a
// row that does not convert fails its stream only, with the error of the first
// such row in version order. A failing statement fails the whole read. The
// streams of one statement are read at one moment; the statements of a long
// list, one after another, each see what was committed when it ran.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "store/event_codec.h"
#include "store/records.h"
#include "store/row_decoding.h"
#include "store/sql_event_store.h"

namespace pelr::store {

// The versions to read, both bounds inclusive. Bounds are not tested against
// each other: between(5, 3) reads nothing.
class StreamReadRange {
 public:
  static constexpr StreamReadRange all() { return {0, kMaxVersion}; }
  static constexpr StreamReadRange from(std::uint32_t n) { return {n, kMaxVersion}; }
  static constexpr StreamReadRange up_to(std::uint32_t n) { return {0, n}; }
  static constexpr StreamReadRange between(std::uint32_t a, std::uint32_t b) { return {a, b}; }

  constexpr std::uint32_t lower() const { return lower_; }
  constexpr std::uint32_t upper() const { return upper_; }

 private:
  constexpr StreamReadRange(std::uint32_t lower, std::uint32_t upper)
      : lower_(lower), upper_(upper) {}
  std::uint32_t lower_;
  std::uint32_t upper_;
};

// The rows of `stream_id` in `range`, in version order, as stored.
Result<std::vector<EventRow>> read_event_rows(const SqlEventStore& store,
                                              std::string_view stream_id, StreamReadRange range);

// The most streams one statement of read_whole_stream_rows names: shorter
// lists are padded to it, so that a connection keeps one statement for every
// length.
inline constexpr std::size_t kStreamsPerRead = 64;

// The rows of each stream of `stream_ids`, whole and in version order, or the
// stream's own failure: one entry per id, in the order of `stream_ids` (an id
// named twice gets its rows twice; a stream that does not exist, none).
Result<std::vector<Result<std::vector<EventRow>>>> read_whole_stream_rows(
    const SqlEventStore& store, std::span<const std::string> stream_ids);

// One stored row as an event of the codec's type.
template <EventCodec C>
Result<StoredEvent<typename C::Event>> decode_event_row(EventRow row) {
  Result<EventRowIds> ids = decode_event_ids(row);
  if (!ids) return std::unexpected(std::move(ids.error()));
  Result<typename C::Event> data = C::read(row.data);
  if (!data) return std::unexpected(data_decode_error(data.error()));
  Result<EventRowTail> tail = decode_event_tail(row);
  if (!tail) return std::unexpected(std::move(tail.error()));
  return StoredEvent<typename C::Event>{.id = ids->id,
                                        .correlation_id = ids->correlation_id,
                                        .causation_id = ids->causation_id,
                                        .stream_id = std::move(row.stream_id),
                                        .version = tail->version,
                                        .name = std::move(row.name),
                                        .data = std::move(*data),
                                        .metadata = tail->metadata,
                                        .created_utc = tail->created_utc};
}

// The rows of one stream as events, failing at the first that does not convert.
template <EventCodec C>
Result<std::vector<StoredEvent<typename C::Event>>> decode_event_rows(std::vector<EventRow> rows) {
  std::vector<StoredEvent<typename C::Event>> events;
  events.reserve(rows.size());
  for (EventRow& row : rows) {
    Result<StoredEvent<typename C::Event>> event = decode_event_row<C>(std::move(row));
    if (!event) return std::unexpected(std::move(event.error()));
    events.push_back(std::move(*event));
  }
  return events;
}

template <EventCodec C>
Result<std::vector<StoredEvent<typename C::Event>>> read_stream(const SqlEventStore& store,
                                                                std::string_view stream_id,
                                                                StreamReadRange range) {
  Result<std::vector<EventRow>> rows = read_event_rows(store, stream_id, range);
  if (!rows) return std::unexpected(std::move(rows.error()));
  return decode_event_rows<C>(std::move(*rows));
}

// Each stream of `stream_ids` whole, as read_stream(store, id, all()) gives it.
template <EventCodec C>
Result<std::vector<Result<std::vector<StoredEvent<typename C::Event>>>>> read_whole_streams(
    const SqlEventStore& store, std::span<const std::string> stream_ids) {
  Result<std::vector<Result<std::vector<EventRow>>>> streams =
      read_whole_stream_rows(store, stream_ids);
  if (!streams) return std::unexpected(std::move(streams.error()));
  std::vector<Result<std::vector<StoredEvent<typename C::Event>>>> out;
  out.reserve(streams->size());
  for (Result<std::vector<EventRow>>& rows : *streams) {
    if (!rows) {
      out.push_back(std::unexpected(std::move(rows.error())));
    } else {
      out.push_back(decode_event_rows<C>(std::move(*rows)));
    }
  }
  return out;
}

}  // namespace pelr::store
