/*
 * Builds the errors the event store reports: each failure becomes an Error of one EventStoreError
 * kind with the text a user sees. The two structured failures, ConcurrencyConflict and
 * RowDecodeError, also travel whole as the payload, so a caller can read their fields without
 * parsing the text. Their message() feeds that user text, while diagnostic() gives a dump with
 * named fields.
 */
#include "store/errors.h"

#include <fmt/format.h>

#include <utility>

#include "base/debug_quote.h"
#include "base/sqlite/error.h"

namespace pelr::store {

std::string ConcurrencyConflict::message() const {
  return fmt::format(
      "concurrency conflict on stream '{}': expected version {} but next available version is {}",
      stream_id, expected, actual);
}

std::string ConcurrencyConflict::diagnostic() const {
  // Doubled braces are fmt's escape for a literal one: stream "a" with 3 expected and 5 found
  // gives ConcurrencyConflict { stream_id: "a", expected: 3, actual: 5 }.
  return fmt::format("ConcurrencyConflict {{ stream_id: {}, expected: {}, actual: {} }}",
                     base::debug_quote(stream_id), expected, actual);
}

std::string RowDecodeError::message() const {
  switch (variant) {
    case Variant::kUuidParse:
      return fmt::format("failed to parse UUID for field '{}' (value: {}): {}", field,
                         base::debug_quote(value.value_or("")), source.message());
    case Variant::kJsonDeserialize:
      return fmt::format("failed to deserialize JSON for field '{}': {}", field, source.message());
    // The last variant leaves the switch for the return below it, so every path returns a text.
    case Variant::kDateTimeParse:
      break;
  }
  return fmt::format("failed to parse datetime for field '{}' (value: {}): {}", field,
                     base::debug_quote(value.value_or("")), source.message());
}

std::string RowDecodeError::diagnostic() const {
  std::string_view name = variant == Variant::kUuidParse         ? "UuidParse"
                          : variant == Variant::kJsonDeserialize ? "JsonDeserialize"
                                                                 : "DateTimeParse";
  // An absent value drops the whole part, whereas message() shows it as an empty quoted text.
  std::string value_part = value ? fmt::format(", value: {}", base::debug_quote(*value)) : "";
  return fmt::format("{} {{ field: {}{}, source: {} }}", name, base::debug_quote(field), value_part,
                     base::debug_quote(source.message()));
}

Error batch_too_large_error() {
  return Error(EventStoreError::kBatchTooLarge,
               "Stream version overflow: batch size would exceed u32::MAX");
}

Error stream_exists_error() {
  return Error(EventStoreError::kStreamExists, "Expected no stream but stream exists");
}

Error version_overflow_error() {
  return Error(EventStoreError::kVersionOverflow, "Stream version overflow: would exceed u32::MAX");
}

Error stream_version_overflow_error(std::string_view stream_id) {
  return Error(EventStoreError::kVersionOverflow,
               fmt::format("Stream version overflow for stream {}", stream_id));
}

Error concurrency_conflict_error(ConcurrencyConflict conflict) {
  // The text is built first, because the conflict is moved into the payload on the next line.
  std::string message = conflict.message();
  return Error(EventStoreError::kConcurrencyConflict, std::move(message), std::move(conflict));
}

Error row_decode_error(RowDecodeError error) {
  std::string message = error.message();
  return Error(EventStoreError::kRowDecode, std::move(message), std::move(error));
}

Error database_error(std::string message) {
  return Error(EventStoreError::kDatabase, std::move(message));
}

Error database_error(const Error& sql_error) {
  // Only a SqliteCode payload is carried over; an error without one keeps just its message.
  if (const auto* code = sql_error.payload<base::sqlite::SqliteCode>()) {
    return Error(EventStoreError::kDatabase, sql_error.message(), *code);
  }
  return database_error(sql_error.message());
}

}  // namespace pelr::store
