#pragma once

// Turning stored texts back into values. Stored data is read strictly: a value
// that does not convert fails with kRowDecode naming the column and the
// stored text (errors.h, RowDecodeError); nothing is skipped, defaulted or
// repaired.
//
//   UUIDs     the four forms of base/uuid.h, either letter case      UuidParse
//   times     strict RFC 3339 (an offset is required), to UTC        DateTimeParse
//   metadata  NULL is none; the JSON literal null (white space       JsonDeserialize
//             around it allowed) is the marker; anything else fails  (field "metadata")
//   versions  the low 32 bits of the stored 64-bit integer, taken without a
//             range check (the store itself writes only 0..4294967295)
//
// The conversion of a whole event row runs id, correlation_id, causation_id,
// data, metadata, created_utc, then version; the first failure wins. `data` is
// the event codec's (read.h), so the row is decoded in two halves around it.
//
// Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "store/records.h"

namespace pelr::store {

Result<Uuid> decode_uuid(std::string_view field, const std::string& text);
Result<UtcTime> decode_time(std::string_view field, const std::string& text);
Result<std::optional<Metadata>> decode_metadata(const std::optional<std::string>& text);

constexpr std::uint32_t low_32_bits(std::int64_t stored) {
  return static_cast<std::uint32_t>(stored);
}

// The columns of an event row before `data`.
struct EventRowIds {
  Uuid id;
  std::optional<Uuid> correlation_id;
  std::optional<Uuid> causation_id;
};
Result<EventRowIds> decode_event_ids(const EventRow& row);

// The columns of an event row after `data`.
struct EventRowTail {
  std::optional<Metadata> metadata;
  UtcTime created_utc;
  std::uint32_t version;
};
Result<EventRowTail> decode_event_tail(const EventRow& row);

// The kRowDecode error of a `data` column that the codec refused; `reader_error`
// is the codec's error, whose message is the reader's text.
Error data_decode_error(const Error& reader_error);

}  // namespace pelr::store
