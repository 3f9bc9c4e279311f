#pragma once

// The shape of every one-statement read query: take a pooled connection, run
// `sql` with `values` bound, decode the first row (query_one, none when there
// is no row) or every row (query_all, failing as a whole at the first bad one).
// A failure is the error of the layer that failed, unchanged.

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "readmodel/decoding.h"
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

// `read(statement)` on `sql` prepared with `values` bound, on a pooled
// connection held for the call.
template <class Read>
auto with_query(const base::sqlite::Pool& pool, std::string_view sql,
                std::initializer_list<SqlValue> values, Read&& read)
    -> decltype(read(std::declval<base::sqlite::Statement&>())) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return std::unexpected(std::move(db.error()));
  Result<base::sqlite::Statement> query = prepare_bound(**db, sql, values);
  if (!query) return std::unexpected(std::move(query.error()));
  return read(*query);
}

template <class T>
Result<std::optional<T>> query_one(const base::sqlite::Pool& pool, std::string_view sql,
                                   std::initializer_list<SqlValue> values,
                                   Result<T> (*decode)(const base::sqlite::Statement&)) {
  return with_query(pool, sql, values,
                    [&](base::sqlite::Statement& rows) { return decode_first(rows, decode); });
}

template <class T>
Result<std::vector<T>> query_all(const base::sqlite::Pool& pool, std::string_view sql,
                                 std::initializer_list<SqlValue> values,
                                 Result<T> (*decode)(const base::sqlite::Statement&)) {
  return with_query(pool, sql, values,
                    [&](base::sqlite::Statement& rows) { return decode_rows(rows, decode); });
}

}  // namespace pelr::readmodel
