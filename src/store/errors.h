#pragma once

// The failures of event store operations. Every operation fails with an
// `Error` of the area `EventStoreError`; callers pass its message on unchanged.
//
//   kInvalidStoreName     the store name breaks a naming rule (store_name.h)
//   kBatchTooLarge        "Stream version overflow: batch size would exceed u32::MAX"
//   kStreamExists         "Expected no stream but stream exists"
//   kVersionOverflow      "Stream version overflow: would exceed u32::MAX" (append), or
//                         "Stream version overflow for stream {}" (rehydration)
//   kConcurrencyConflict  the ConcurrencyConflict message; payload: ConcurrencyConflict
//   kDatabase             the SQL layer's own message: unreachable database, failed
//                         statement (a broken UNIQUE or PRIMARY KEY constraint too), a
//                         column that does not read as its type, begin or commit failed
//   kRowDecode            the RowDecodeError message; payload: RowDecodeError
//
// "u32::MAX" stands in two messages as written: it is part of the text users
// see. Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "store/records.h"

namespace pelr::store {

enum class EventStoreError {
  kInvalidStoreName,
  kBatchTooLarge,
  kStreamExists,
  kVersionOverflow,
  kConcurrencyConflict,
  kDatabase,
  kRowDecode,
};

// A stored value that does not convert back: which column, the stored text,
// and the parser's error as its source.
//
//   kUuidParse        "failed to parse UUID for field '{field}' (value: {value}): {source}"
//   kJsonDeserialize  "failed to deserialize JSON for field '{field}': {source}"
//   kDateTimeParse    "failed to parse datetime for field '{field}' (value: {value}): {source}"
//
// The value is shown between double quotes with escapes (base::debug_quote), so
// a stray character in a stored text is visible in the message.
struct RowDecodeError {
  enum class Variant { kUuidParse, kJsonDeserialize, kDateTimeParse };

  Variant variant;
  std::string field;
  std::optional<std::string> value;  // none for kJsonDeserialize
  Error source;

  std::string message() const;
  // The variant name and its fields by name, texts in double quotes:
  // UuidParse { field: "id", value: "x", source: "invalid length: ..." }
  std::string diagnostic() const;
};

Error batch_too_large_error();
Error stream_exists_error();
Error version_overflow_error();
// The rehydration's overflow: a stream whose last version is kMaxVersion.
Error stream_version_overflow_error(std::string_view stream_id);
Error concurrency_conflict_error(ConcurrencyConflict conflict);
Error row_decode_error(RowDecodeError error);
// kDatabase with `message`.
Error database_error(std::string message);
// kDatabase carrying the message (and the payload, if any) of an error of the
// SQL layer.
Error database_error(const Error& sql_error);

}  // namespace pelr::store
