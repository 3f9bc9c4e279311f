#include "store/read.h"

#include "store/errors.h"
#include "store/row_columns.h"

namespace pelr::store {

namespace {

// The statement's SELECT list, in order: each row's columns are read by these
// positions instead of being looked up by name row after row.
enum EventColumn : int {
  kId,
  kCorrelationId,
  kCausationId,
  kStreamId,
  kVersion,
  kName,
  kData,
  kMetadata,
  kCreatedUtc,
};

Result<EventRow> fetch_event_row(const SqlStatement& row) {
  EventRow out;
  Result<std::string> id = text_column(row, kId, "id");
  if (!id) return fail(id.error());
  out.id = std::move(*id);
  Result<std::optional<std::string>> correlation_id =
      nullable_text_column(row, kCorrelationId, "correlation_id");
  if (!correlation_id) return fail(correlation_id.error());
  out.correlation_id = std::move(*correlation_id);
  Result<std::optional<std::string>> causation_id =
      nullable_text_column(row, kCausationId, "causation_id");
  if (!causation_id) return fail(causation_id.error());
  out.causation_id = std::move(*causation_id);
  Result<std::string> stream_id = text_column(row, kStreamId, "stream_id");
  if (!stream_id) return fail(stream_id.error());
  out.stream_id = std::move(*stream_id);
  Result<std::int64_t> version = integer_column(row, kVersion, "version");
  if (!version) return fail(version.error());
  out.version = *version;
  Result<std::string> name = text_column(row, kName, "name");
  if (!name) return fail(name.error());
  out.name = std::move(*name);
  Result<std::string> data = text_column(row, kData, "data");
  if (!data) return fail(data.error());
  out.data = std::move(*data);
  Result<std::optional<std::string>> metadata = nullable_text_column(row, kMetadata, "metadata");
  if (!metadata) return fail(metadata.error());
  out.metadata = std::move(*metadata);
  Result<std::string> created_utc = text_column(row, kCreatedUtc, "created_utc");
  if (!created_utc) return fail(created_utc.error());
  out.created_utc = std::move(*created_utc);
  return out;
}

}  // namespace

Result<std::vector<EventRow>> read_event_rows(const SqlEventStore& store,
                                              std::string_view stream_id, StreamReadRange range) {
  Result<std::unique_ptr<SqlConnection>> connection = store.connection();
  if (!connection) return fail(connection.error());
  Result<std::unique_ptr<SqlStatement>> prepared =
      (*connection)
          ->prepare(store.statement(
              "SELECT id, correlation_id, causation_id, stream_id,\n"
              "            version, name, data, metadata, created_utc FROM \"{}_events\"\n"
              "            WHERE stream_id = ? AND version >= ? AND version <= ?\n"
              "            ORDER BY version ASC"));
  if (!prepared) return fail(database_error(prepared.error()));
  SqlStatement& statement = **prepared;
  // The bounds are unsigned 32-bit values in 64-bit integers: the upper bound
  // of all() is 4294967295, never -1.
  Result<void> bound = statement.bind_text(1, stream_id);
  if (bound) bound = statement.bind_int64(2, std::int64_t{range.lower()});
  if (bound) bound = statement.bind_int64(3, std::int64_t{range.upper()});
  if (!bound) return fail(database_error(bound.error()));

  std::vector<EventRow> rows;
  for (;;) {
    Result<bool> more = statement.step();
    if (!more) return fail(database_error(more.error()));
    if (!*more) break;
    Result<EventRow> row = fetch_event_row(statement);
    if (!row) return fail(row.error());
    rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace pelr::store
