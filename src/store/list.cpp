/*
 * Lists stream heads that pass one filter. A filter object records its kind and operands,
 * build_streams_filter turns it into a condition with values to bind, and read_streams runs the
 * resulting SELECT on one connection. Rows are first collected raw, then put in order where the
 * dialect gives a rowid, and only then converted to StreamInfo. The first error at any step ends
 * the listing without a partial result.
 */
#include "store/list.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "store/errors.h"
#include "store/row_columns.h"
#include "store/row_decoding.h"

namespace pelr::store {

StreamsReadFilter StreamsReadFilter::id_prefix(std::string prefix) {
  StreamsReadFilter filter(Kind::kIdPrefix);
  filter.prefix_ = std::move(prefix);
  return filter;
}

StreamsReadFilter StreamsReadFilter::id(std::string id) {
  StreamsReadFilter filter(Kind::kId);
  filter.prefix_ = std::move(id);
  return filter;
}

StreamsReadFilter StreamsReadFilter::last_version_below(std::uint32_t n) {
  StreamsReadFilter filter(Kind::kLastVersionBelow);
  filter.low_version_ = n;
  return filter;
}

StreamsReadFilter StreamsReadFilter::last_version_above(std::uint32_t n) {
  StreamsReadFilter filter(Kind::kLastVersionAbove);
  filter.low_version_ = n;
  return filter;
}

// Both ends are included: 3 and 5 pass versions 3, 4 and 5. The bounds are not swapped, so 5 and 3
// pass nothing.
StreamsReadFilter StreamsReadFilter::last_version_between(std::uint32_t a, std::uint32_t b) {
  StreamsReadFilter filter(Kind::kLastVersionBetween);
  filter.low_version_ = a;
  filter.high_version_ = b;
  return filter;
}

StreamsReadFilter StreamsReadFilter::updated_before(UtcTime t) {
  StreamsReadFilter filter(Kind::kUpdatedBefore);
  filter.early_ = t;
  return filter;
}

StreamsReadFilter StreamsReadFilter::updated_after(UtcTime t) {
  StreamsReadFilter filter(Kind::kUpdatedAfter);
  filter.early_ = t;
  return filter;
}

StreamsReadFilter StreamsReadFilter::updated_between(UtcTime t1, UtcTime t2) {
  StreamsReadFilter filter(Kind::kUpdatedBetween);
  filter.early_ = t1;
  filter.late_ = t2;
  return filter;
}

FilterSql build_streams_filter(const StreamsReadFilter& filter) {
  // Widening to 64 bits keeps the upper half of the unsigned range positive: 4294967295 is bound
  // as itself, not as -1. All four operands are prepared whatever the kind; those the filter did
  // not set hold their defaults and are not bound.
  std::int64_t low = filter.low_version();
  std::int64_t high = filter.high_version();
  std::string early = filter.early().to_rfc3339_offset();
  std::string late = filter.late().to_rfc3339_offset();
  switch (filter.kind()) {
    case StreamsReadFilter::Kind::kAll:
      // A condition that is true for each row lets the statement keep its WHERE when nothing is
      // filtered.
      return {"1 = 1", {}};
    case StreamsReadFilter::Kind::kIdPrefix:
      return {"s.id LIKE ?", {filter.prefix() + "%"}};
    case StreamsReadFilter::Kind::kId:
      return {"s.id = ?", {filter.prefix()}};
    case StreamsReadFilter::Kind::kLastVersionBelow:
      return {"s.last_version < ?", {low}};
    case StreamsReadFilter::Kind::kLastVersionAbove:
      return {"s.last_version > ?", {low}};
    case StreamsReadFilter::Kind::kLastVersionBetween:
      return {"s.last_version >= ? AND s.last_version <= ?", {low, high}};
    case StreamsReadFilter::Kind::kUpdatedBefore:
      return {"s.last_updated_utc < ?", {early}};
    case StreamsReadFilter::Kind::kUpdatedAfter:
      return {"s.last_updated_utc > ?", {early}};
    case StreamsReadFilter::Kind::kUpdatedBetween:
      break;
  }
  return {"s.last_updated_utc >= ? AND s.last_updated_utc <= ?", {early, late}};
}

Result<StreamRow> decode_stream_row(const SqlStatement& row) {
  // Positions 0, 1 and 2 must match the SELECT list of listing_statement; a column added there has
  // to come after these three.
  Result<std::string> id = text_column(row, 0, "id");
  if (!id) return fail(id.error());
  Result<std::int64_t> last_version = integer_column(row, 1, "last_version");
  if (!last_version) return fail(last_version.error());
  Result<std::string> last_updated_utc = text_column(row, 2, "last_updated_utc");
  if (!last_updated_utc) return fail(last_updated_utc.error());
  return StreamRow{std::move(*id), *last_version, std::move(*last_updated_utc)};
}

Result<StreamInfo> stream_info_from_row(const StreamRow& row) {
  Result<UtcTime> last_updated_utc = decode_time("last_updated_utc", row.last_updated_utc);
  if (!last_updated_utc) return fail(last_updated_utc.error());
  // A stored 4294967301 comes out as version 5, since only the low 32 bits are kept; only the time
  // can fail the conversion.
  return StreamInfo{row.id, low_32_bits(row.last_version), *last_updated_utc};
}

std::string listing_statement(const SqlEventStore& store, const FilterSql& sql) {
  // On SQLite also the rowid, which read_streams sorts by: a listing by prefix
  // reads the NOCASE index, which holds the ids in another order than the
  // table's. (Asking SQLite for that order made it sort through a temporary
  // tree, several times the cost of reading the rows.)
  const std::string_view order =
      store.dialect() == SqlDialect::kSqlite ? ", s.rowid AS first_event_order" : "";
  // The rowid goes fourth, so the first three positions are the same in both dialects. The
  // condition is one of the fixed texts of build_streams_filter; the filter's own values stay out
  // of the statement and are bound at its question marks.
  return store.statement("SELECT s.id, s.last_version, s.last_updated_utc" + std::string(order) +
                         "\n"
                         "            FROM \"{}_streams\" s WHERE " +
                         sql.condition);
}

Result<std::vector<StreamInfo>> read_streams(const SqlEventStore& store,
                                             const StreamsReadFilter& filter) {
  FilterSql sql = build_streams_filter(filter);
  Result<std::unique_ptr<SqlConnection>> connection = store.connection();
  if (!connection) return fail(connection.error());
  // Declared after the connection and so destroyed before it: a statement may point into its
  // connection.
  Result<std::unique_ptr<SqlStatement>> prepared =
      (*connection)->prepare(listing_statement(store, sql));
  if (!prepared) return fail(database_error(prepared.error()));
  SqlStatement& statement = **prepared;
  for (std::size_t i = 0; i < sql.values.size(); ++i) {
    // Placeholders count from 1, so values[0] goes to placeholder 1.
    int index = static_cast<int>(i) + 1;
    Result<void> bound = std::holds_alternative<std::string>(sql.values[i])
                             ? statement.bind_text(index, std::get<std::string>(sql.values[i]))
                             : statement.bind_int64(index, std::get<std::int64_t>(sql.values[i]));
    if (!bound) return fail(database_error(bound.error()));
  }

  // On SQLite each row's rowid too (the order of first events), sorted by
  // below: the rows stay where they are read, their positions are sorted.
  const bool by_first_event = store.dialect() == SqlDialect::kSqlite;
  std::vector<StreamRow> rows;
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  for (;;) {
    Result<bool> more = statement.step();
    if (!more) return fail(database_error(more.error()));
    if (!*more) break;
    Result<StreamRow> row = decode_stream_row(statement);
    if (!row) return fail(row.error());
    // rows.size() is read before the push below, so it is the index this row is about to get. The
    // rowid must be taken now, while the statement still stands on the row. Without a rowid the
    // key is 0 and the list keeps the order of arrival.
    order.emplace_back(by_first_event ? statement.column_int64(3) : 0, rows.size());
    rows.push_back(std::move(*row));
  }
  // Pairs compare by rowid first: rowids 7, 2 and 5 read in that order become (2, 1), (5, 2), (7,
  // 0), so rows 1, 2 and 0 are returned.
  if (by_first_event) std::ranges::sort(order);

  std::vector<StreamInfo> streams;
  streams.reserve(rows.size());
  for (const auto& [first_event, at] : order) {
    Result<StreamInfo> info = stream_info_from_row(rows[at]);
    if (!info) return fail(info.error());
    streams.push_back(std::move(*info));
  }
  return streams;
}

}  // namespace pelr::store
