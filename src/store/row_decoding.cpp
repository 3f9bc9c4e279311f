/*
 * Converts the text columns of an event row into typed values and wraps a parser's failure in an
 * error that names the column. Both halves of the row conversion return at their first failure, so
 * the order of calls inside them decides which error a row with several bad columns reports. The
 * codec's failure on the data column takes the same form as a metadata failure, since both go
 * through json_decode_error.
 */
#include "store/row_decoding.h"

#include <utility>

#include "base/json/errors.h"
#include "base/json/reader.h"
#include "store/errors.h"

namespace pelr::store {

namespace {

// NULL stays absent without reaching the parser; a present text, even an empty one, must parse as
// a UUID.
Result<std::optional<Uuid>> decode_optional_uuid(std::string_view field,
                                                 const std::optional<std::string>& text) {
  if (!text) return std::optional<Uuid>();
  Result<Uuid> id = decode_uuid(field, *text);
  if (!id) return fail(id.error());
  return std::optional<Uuid>(*id);
}

// Leaves the value empty, unlike the UUID and time errors, so the parser's error is the only
// detail carried besides the column.
Error json_decode_error(std::string_view field, Error source) {
  return row_decode_error({.variant = RowDecodeError::Variant::kJsonDeserialize,
                           .field = std::string(field),
                           .value = std::nullopt,
                           .source = std::move(source)});
}

}  // namespace

Result<Uuid> decode_uuid(std::string_view field, const std::string& text) {
  Result<Uuid> id = Uuid::parse(text);
  if (id) return id;
  return fail(row_decode_error({.variant = RowDecodeError::Variant::kUuidParse,
                                .field = std::string(field),
                                .value = text,
                                .source = std::move(id.error())}));
}

Result<UtcTime> decode_time(std::string_view field, const std::string& text) {
  Result<UtcTime> time = UtcTime::parse_rfc3339_strict(text);
  if (time) return time;
  return fail(row_decode_error({.variant = RowDecodeError::Variant::kDateTimeParse,
                                .field = std::string(field),
                                .value = text,
                                .source = std::move(time.error())}));
}

Result<std::optional<Metadata>> decode_metadata(const std::optional<std::string>& text) {
  if (!text) return std::optional<Metadata>();
  Result<json::Value> value = json::parse(*text);
  if (!value) return fail(json_decode_error("metadata", std::move(value.error())));
  // Valid JSON is not enough: the text {} parses, yet fails here as the wrong type, with its
  // position in the text added to the error.
  if (!value->is_null()) {
    return fail(json_decode_error("metadata",
                                  json::at(json::invalid_type(*value, "unit"), value->position())));
  }
  return std::optional<Metadata>(Metadata{});
}

Result<EventRowIds> decode_event_ids(const EventRow& row) {
  Result<Uuid> id = decode_uuid("id", row.id);
  if (!id) return fail(id.error());
  Result<std::optional<Uuid>> correlation_id =
      decode_optional_uuid("correlation_id", row.correlation_id);
  if (!correlation_id) return fail(correlation_id.error());
  Result<std::optional<Uuid>> causation_id = decode_optional_uuid("causation_id", row.causation_id);
  if (!causation_id) return fail(causation_id.error());
  return EventRowIds{*id, *correlation_id, *causation_id};
}

Result<EventRowTail> decode_event_tail(const EventRow& row) {
  Result<std::optional<Metadata>> metadata = decode_metadata(row.metadata);
  if (!metadata) return fail(metadata.error());
  Result<UtcTime> created_utc = decode_time("created_utc", row.created_utc);
  if (!created_utc) return fail(created_utc.error());
  // Values go in the order in which EventRowTail declares its fields. The version has no failure
  // path: 4294967295 comes through unchanged, 4294967296 would become 0.
  return EventRowTail{*metadata, *created_utc, low_32_bits(row.version)};
}

Error data_decode_error(const Error& reader_error) {
  return json_decode_error("data", reader_error);
}

}  // namespace pelr::store
