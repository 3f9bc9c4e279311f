#pragma once

// The records that cross the event store's boundary.
//
// Stream versions are unsigned 32-bit: the first event of a stream has
// version 0 and each further event the next number, with no gaps. The largest
// version, kMaxVersion, can be stored but nothing can follow it. In SQL a
// version is a 64-bit integer.
//
// Value types; copy them freely between threads.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utc_time.h"
#include "base/uuid.h"
#include "store/event_codec.h"

namespace pelr::store {

inline constexpr std::uint32_t kMaxVersion = std::numeric_limits<std::uint32_t>::max();

// The metadata marker: an empty value. Present, it is stored as the JSON text
// "null"; absent, as NULL. The application never sets it.
struct Metadata {
  friend bool operator==(const Metadata&, const Metadata&) = default;
};

// An event that a caller asks the store to append. `name` is the aggregate
// kind ("matter", "chat", ...) and is stored as given, never checked against
// the event type.
template <class E>
struct NewEvent {
  Uuid id;
  std::string name;
  E data;
  std::optional<Uuid> correlation_id;
  std::optional<Uuid> causation_id;
  std::optional<Metadata> metadata;

  friend bool operator==(const NewEvent&, const NewEvent&) = default;
};

// The envelope of one decided event: `name` fixed to the codec's aggregate
// kind, no metadata. The application passes a fresh version 4 id and no
// correlation or causation id.
template <EventCodec C>
NewEvent<typename C::Event> build_event_envelope(Uuid id, std::optional<Uuid> correlation_id,
                                                 std::optional<Uuid> causation_id,
                                                 typename C::Event event) {
  return {.id = id,
          .name = std::string(C::kName),
          .data = std::move(event),
          .correlation_id = correlation_id,
          .causation_id = causation_id,
          .metadata = std::nullopt};
}

// An event as the store holds it; returned by appends and reads. `created_utc`
// is the moment the store accepted the event.
template <class E>
struct StoredEvent {
  Uuid id;
  std::optional<Uuid> correlation_id;
  std::optional<Uuid> causation_id;
  std::string stream_id;
  std::uint32_t version = 0;
  std::string name;
  E data;
  std::optional<Metadata> metadata;
  UtcTime created_utc;

  friend bool operator==(const StoredEvent&, const StoredEvent&) = default;
};

// The head of one stream. A stream exists exactly when it has a head, and
// then holds at least one event; `last_version` is its last event's version.
struct StreamInfo {
  std::string id;
  std::uint32_t last_version = 0;
  UtcTime last_updated_utc;

  friend bool operator==(const StreamInfo&, const StreamInfo&) = default;
};

// The precondition of an append:
//   any()        no check; the batch continues the stream wherever it stands;
//   no_stream()  the stream must not exist (StreamExists otherwise);
//   exact(n)     n must be the stream's next version: 0 for a stream that does
//                not exist, its last version + 1 otherwise (ConcurrencyConflict
//                otherwise). exact(0) on a missing stream is like no_stream().
class ExpectedVersion {
 public:
  enum class Kind { kAny, kNoStream, kExact };

  static constexpr ExpectedVersion any() { return {Kind::kAny, 0}; }
  static constexpr ExpectedVersion no_stream() { return {Kind::kNoStream, 0}; }
  static constexpr ExpectedVersion exact(std::uint32_t version) { return {Kind::kExact, version}; }

  constexpr Kind kind() const { return kind_; }
  // The n of exact(n); 0 for the other two kinds.
  constexpr std::uint32_t version() const { return version_; }

  friend constexpr bool operator==(const ExpectedVersion&, const ExpectedVersion&) = default;

 private:
  constexpr ExpectedVersion(Kind kind, std::uint32_t version) : kind_(kind), version_(version) {}
  Kind kind_;
  std::uint32_t version_;
};

// The record of a failed exact(n) check: `expected` is n, `actual` the
// stream's next version at the time of the check. Carried as the payload of a
// ConcurrencyConflict error.
struct ConcurrencyConflict {
  std::string stream_id;
  std::uint32_t expected = 0;
  std::uint32_t actual = 0;

  // "concurrency conflict on stream '{}': expected version {} but next
  // available version is {}".
  std::string message() const;
  // ConcurrencyConflict { stream_id: "s-1", expected: 3, actual: 5 }
  std::string diagnostic() const;

  friend bool operator==(const ConcurrencyConflict&, const ConcurrencyConflict&) = default;
};

// One event in its stored text form: the nine columns of the event table in
// their order.
struct EventRow {
  std::string id;
  std::optional<std::string> correlation_id;
  std::optional<std::string> causation_id;
  std::string stream_id;
  std::int64_t version = 0;
  std::string name;
  std::string data;
  std::optional<std::string> metadata;
  std::string created_utc;

  friend bool operator==(const EventRow&, const EventRow&) = default;
};

// A stream head in its stored form.
struct StreamRow {
  std::string id;
  std::int64_t last_version = 0;
  std::string last_updated_utc;

  friend bool operator==(const StreamRow&, const StreamRow&) = default;
};

// The notice published after each committed append: the events' ids and
// names in batch order and the versions of the batch's first and last event.
struct CommittedBatch {
  std::string store_name;
  std::string stream_id;
  std::vector<Uuid> event_ids;
  std::vector<std::string> names;
  std::uint32_t first_version = 0;
  std::uint32_t last_version = 0;

  friend bool operator==(const CommittedBatch&, const CommittedBatch&) = default;
};

}  // namespace pelr::store
