#pragma once

// Rehydrating an aggregate: the state that a decision works on, rebuilt from
// the object's whole stream, with the expected version its append must carry.
//
//   Result<Rehydrated<MatterAggregate>> r = rehydrate_aggregate<MatterAggregate>(store, id);
//   ... decide on r->state, then append_to_stream(..., r->expected, ...)
//
// An aggregate type A (base/aggregate.h) supplies its codec and a fold step.
//
// The result is (initial state, no_stream()) for an empty stream, else (the
// folded state, exact(last version + 1)), the version taken from the last
// event, not from the count. A stream whose last version is 4294967295 can
// take no further event and fails with kVersionOverflow "Stream version
// overflow for stream {id}"; a failed read fails with the read's error.
// States are never cached: every call reads the stream from version 0.
//
// Call from any thread.

#include <concepts>
#include <string_view>
#include <utility>
#include <vector>

#include "base/aggregate.h"
#include "base/result.h"
#include "store/errors.h"
#include "store/event_codec.h"
#include "store/read.h"
#include "store/records.h"
#include "store/sql_event_store.h"

namespace pelr::store {

using base::Aggregate;

template <class A>
struct Rehydrated {
  A state;
  ExpectedVersion expected;
};

template <Aggregate A>
Result<Rehydrated<A>> rehydrate_aggregate(const SqlEventStore& store, std::string_view stream_id) {
  auto events = read_stream<typename A::Codec>(store, stream_id, StreamReadRange::all());
  if (!events) return std::unexpected(std::move(events.error()));
  A state{};
  for (const auto& event : *events) state.apply(event.data);
  if (events->empty()) return Rehydrated<A>{std::move(state), ExpectedVersion::no_stream()};
  std::uint32_t last = events->back().version;
  if (last == kMaxVersion) return std::unexpected(stream_version_overflow_error(stream_id));
  return Rehydrated<A>{std::move(state), ExpectedVersion::exact(last + 1)};
}

}  // namespace pelr::store
