#pragma once

// Listing streams: one StreamInfo for each stream head that passes a filter.
//
//   read_streams(store, StreamsReadFilter::id_prefix("matter-"))
//
// A filter is one condition on the head table (alias "s"), never a
// combination:
//
//   all()                          1 = 1
//   id_prefix(p)                   s.id LIKE ?          bound: p + "%"
//   id(i)                          s.id = ?             bound: i
//   last_version_below(n)          s.last_version < ?
//   last_version_above(n)          s.last_version > ?
//   last_version_between(a, b)     s.last_version >= ? AND s.last_version <= ?
//   updated_before(t)              s.last_updated_utc < ?
//   updated_after(t)               s.last_updated_utc > ?
//   updated_between(t1, t2)        s.last_updated_utc >= ? AND s.last_updated_utc <= ?
//
// The prefix is bound unescaped: "%" and "_" in it are LIKE wildcards, and in
// SQLite ASCII letters match in either case ("MATTER-" lists the matter
// streams). Callers that need an exact, case-sensitive prefix check each id.
// On SQLite the index "{name}_streams_id_nocase" (schema.h) serves that LIKE:
// the part of the prefix before its first wildcard is read as a range of the
// index, the LIKE itself still decides each row, so the rows are those of a
// scan of the whole table. (A connection with the case_sensitive_like pragma
// on would scan again, with the same rows; the store never sets it.) A caller
// after one stream's head asks by id(i): an exact, case-sensitive match read by
// the primary key.
// Instants are bound in the text form the store writes ("+00:00", fraction
// of 0, 3, 6 or 9 digits), so the database compares texts of one form.
//
// On SQLite the list comes in the order in which the streams received their
// first event (the statement also reads each row's rowid, "first_event_order",
// and the rows are sorted by it); on PostgreSQL in the database's order.
// On PostgreSQL LIKE is case-sensitive, and a listing by prefix is served by
// the index "{name}_streams_id_prefix" (schema.h) in whatever order it gives.
// A stored last_version outside the unsigned 32-bit range is read as its low
// 32 bits; a last_updated_utc that is not strict RFC 3339 fails the whole
// listing with kRowDecode (DateTimeParse, field "last_updated_utc"); a failing
// statement or a column of the wrong type with kDatabase.
//
// One statement on one pooled connection, outside any transaction; call from
// any thread.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/utc_time.h"
#include "store/records.h"
#include "store/sql_connection.h"
#include "store/sql_event_store.h"

namespace pelr::store {

class StreamsReadFilter {
 public:
  enum class Kind {
    kAll,
    kIdPrefix,
    kId,
    kLastVersionBelow,
    kLastVersionAbove,
    kLastVersionBetween,
    kUpdatedBefore,
    kUpdatedAfter,
    kUpdatedBetween,
  };

  static StreamsReadFilter all() { return StreamsReadFilter(Kind::kAll); }
  static StreamsReadFilter id_prefix(std::string prefix);
  static StreamsReadFilter id(std::string id);
  static StreamsReadFilter last_version_below(std::uint32_t n);
  static StreamsReadFilter last_version_above(std::uint32_t n);
  static StreamsReadFilter last_version_between(std::uint32_t a, std::uint32_t b);
  static StreamsReadFilter updated_before(UtcTime t);
  static StreamsReadFilter updated_after(UtcTime t);
  static StreamsReadFilter updated_between(UtcTime t1, UtcTime t2);

  Kind kind() const { return kind_; }
  const std::string& prefix() const { return prefix_; }  // the prefix, or the id of id()
  std::uint32_t low_version() const { return low_version_; }
  std::uint32_t high_version() const { return high_version_; }
  const UtcTime& early() const { return early_; }
  const UtcTime& late() const { return late_; }

 private:
  explicit StreamsReadFilter(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string prefix_;
  std::uint32_t low_version_ = 0;   // the n of below/above, the a of between
  std::uint32_t high_version_ = 0;  // the b of between
  UtcTime early_;                   // the t of before/after, the t1 of between
  UtcTime late_;                    // the t2 of between
};

// A filter as SQL: the condition text and the values to bind, in order.
struct FilterSql {
  using BoundValue = std::variant<std::string, std::int64_t>;
  std::string condition;
  std::vector<BoundValue> values;

  friend bool operator==(const FilterSql&, const FilterSql&) = default;
};

FilterSql build_streams_filter(const StreamsReadFilter& filter);

// The statement a listing with `sql` runs, in the store's dialect.
std::string listing_statement(const SqlEventStore& store, const FilterSql& sql);

// The columns "id", "last_version" and "last_updated_utc" of the row the
// statement stands on, which its SELECT list names first and in that order
// (read by position: a head is read at every append); a mistyped column is
// kDatabase.
Result<StreamRow> decode_stream_row(const SqlStatement& row);

// A head row as a StreamInfo (kRowDecode when its time does not read).
Result<StreamInfo> stream_info_from_row(const StreamRow& row);

Result<std::vector<StreamInfo>> read_streams(const SqlEventStore& store,
                                             const StreamsReadFilter& filter);

}  // namespace pelr::store
