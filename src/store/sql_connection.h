#pragma once

// The store's view of a database, the same for SQLite and PostgreSQL, so that
// appending, reading and listing are written once. Statements are written
// with "?" placeholders and go through rewrite_placeholders (dialect.h) before
// they reach prepare().
//
//   SqlPool        hands out connections (open_sql_pool, sql_pool.h)
//   SqlConnection  one borrowed connection; destroying it gives it back
//   SqlStatement   one statement: bind from 1, step through rows, read columns
//                  of the current row by number from 0, reset to run it again
//   SqlTransaction rolled back unless committed (sql_transaction.h)
//
// Failures carry the database layer's own error (its message, its kind), which
// the store wraps as kDatabase. Column kinds follow SQLite's storage classes;
// on PostgreSQL they come from the column's type (bigint is kInteger, bytea is
// kBlob, text and every other type kText).
//
// A connection and its statements are used by one thread at a time;
// SqlPool::acquire is thread-safe.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr::store {

enum class ColumnKind { kInteger, kFloat, kText, kBlob, kNull };

class SqlStatement {
 public:
  virtual ~SqlStatement() = default;

  virtual Result<void> bind_text(int index, std::string_view value) = 0;
  virtual Result<void> bind_int64(int index, std::int64_t value) = 0;
  virtual Result<void> bind_null(int index) = 0;

  // Runs the statement to its next row: true when a row is available, false
  // when the statement has finished.
  virtual Result<bool> step() = 0;
  // Makes the statement ready to run again; bound values are kept.
  virtual void reset() = 0;

  // The column of the result named `name` (exact match), if any.
  virtual std::optional<int> column_index(std::string_view name) const = 0;
  virtual ColumnKind column_kind(int column) const = 0;
  virtual std::int64_t column_int64(int column) const = 0;
  virtual std::string column_text(int column) const = 0;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;

  // One statement; text after it is refused rather than ignored.
  virtual Result<std::unique_ptr<SqlStatement>> prepare(std::string_view sql) = 0;
  // Every statement of `sql` in order, without parameters, rows discarded.
  virtual Result<void> execute(std::string_view sql) = 0;
  virtual bool in_transaction() const = 0;
};

class SqlPool {
 public:
  virtual ~SqlPool() = default;
  // A connection for the caller's exclusive use, or the pool's time-out error.
  virtual Result<std::unique_ptr<SqlConnection>> acquire() const = 0;
};

}  // namespace pelr::store
