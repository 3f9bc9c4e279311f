#include "store/read.h"

#include <algorithm>
#include <unordered_map>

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

// The SELECT of read_whole_stream_rows: kStreamsPerRead placeholders, and the
// versions of StreamReadRange::all(), so that it leaves out what read_stream
// leaves out.
std::string whole_streams_statement() {
  std::string sql =
      "SELECT id, correlation_id, causation_id, stream_id,\n"
      "            version, name, data, metadata, created_utc FROM \"{}_events\"\n"
      "            WHERE version >= 0 AND version <= 4294967295 AND stream_id IN (?";
  for (std::size_t i = 1; i < kStreamsPerRead; ++i) sql += ", ?";
  sql += ")\n            ORDER BY stream_id ASC, version ASC";
  return sql;
}

}  // namespace

Result<std::vector<Result<std::vector<EventRow>>>> read_whole_stream_rows(
    const SqlEventStore& store, std::span<const std::string> stream_ids) {
  std::vector<Result<std::vector<EventRow>>> out(stream_ids.size());
  if (stream_ids.empty()) return out;
  Result<std::unique_ptr<SqlConnection>> connection = store.connection();
  if (!connection) return fail(connection.error());
  static const std::string kSelect = whole_streams_statement();
  Result<std::unique_ptr<SqlStatement>> prepared = (*connection)->prepare(store.statement(kSelect));
  if (!prepared) return fail(database_error(prepared.error()));
  SqlStatement& statement = **prepared;

  for (std::size_t begin = 0; begin < stream_ids.size(); begin += kStreamsPerRead) {
    const std::span<const std::string> run =
        stream_ids.subspan(begin, std::min(kStreamsPerRead, stream_ids.size() - begin));
    // Where each id's rows go (the first place it is named), and the ids bound:
    // the run's, then its first again in the places left over.
    std::unordered_map<std::string_view, std::size_t> place;
    for (std::size_t i = 0; i < run.size(); ++i) place.try_emplace(run[i], begin + i);
    statement.reset();
    Result<void> bound;
    for (std::size_t i = 0; i < kStreamsPerRead && bound; ++i) {
      bound = statement.bind_text(static_cast<int>(i) + 1, run[i < run.size() ? i : 0]);
    }
    if (!bound) return fail(database_error(bound.error()));
    for (;;) {
      Result<bool> more = statement.step();
      if (!more) return fail(database_error(more.error()));
      if (!*more) break;
      // The stream id decides whose row this is: unreadable, it fails all.
      Result<std::string> stream_id = text_column(statement, kStreamId, "stream_id");
      if (!stream_id) return fail(stream_id.error());
      auto found = place.find(*stream_id);
      if (found == place.end()) continue;
      Result<std::vector<EventRow>>& rows = out[found->second];
      // After its first bad row a stream has failed; its later rows are moot.
      if (!rows) continue;
      Result<EventRow> row = fetch_event_row(statement);
      if (row) {
        rows->push_back(std::move(*row));
      } else {
        rows = fail(row.error());
      }
    }
    // An id named again reads what its first place read.
    for (std::size_t i = 0; i < run.size(); ++i) {
      const std::size_t first = place.at(run[i]);
      if (first != begin + i) out[begin + i] = out[first];
    }
  }
  statement.reset();
  return out;
}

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
