#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

struct sqlite3_stmt;

namespace pelr::base::sqlite {

class DamageNote;

enum class ColumnType { kInteger, kFloat, kText, kBlob, kNull };

// One prepared SQL statement (made by Connection::prepare). Bind its parameters,
// step through its rows, read the current row's columns, reset to run it again.
//
// Parameters are numbered from 1, as in the SQL text ("?" is the next number,
// "?3" the third); columns are numbered from 0. Bound text and blobs are copied,
// so the caller's buffers need not outlive the call. A row's columns are valid
// until the next step() or reset().
//
// A Statement belongs to its connection: destroy it before the connection goes
// away or back to its pool, and use it only on the thread using the connection.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  Result<void> bind_int64(int index, std::int64_t value);
  Result<void> bind_double(int index, double value);
  Result<void> bind_text(int index, std::string_view value);
  // The same without a copy of `value`, which must stay alive and unchanged
  // until the statement's bindings are cleared or the parameter bound again.
  Result<void> bind_text_unowned(int index, std::string_view value);
  Result<void> bind_blob(int index, std::span<const std::uint8_t> value);
  Result<void> bind_null(int index);

  // Runs the statement to its next row: true when a row is available, false when
  // the statement has finished.
  Result<bool> step();

  // Makes the statement ready to run again; bound values are kept.
  void reset();
  // Sets every parameter back to NULL, as in a statement just prepared.
  void clear_bindings();

  int column_count() const;
  std::string column_name(int column) const;
  // The column of the result named `name` (exact match), if any. The names
  // are read from SQLite once per run (until reset()), since row decoders ask
  // for every column of every row by name.
  std::optional<int> column_index(std::string_view name) const;

  // Readers of the current row. SQLite converts between storage classes: NULL
  // reads as 0, 0.0, "" or an empty blob, so check column_type() where NULL
  // means something.
  ColumnType column_type(int column) const;
  std::int64_t column_int64(int column) const;
  double column_double(int column) const;
  std::string column_text(int column) const;
  // The same text without a copy, valid until the next step(), reset() or
  // read of the column as another type.
  std::string_view column_text_view(int column) const;
  std::vector<std::uint8_t> column_blob(int column) const;

 private:
  friend class Connection;
  // `damage`, when given, is told of a step that meets damage in the file;
  // it is the connection's, which outlives the statement.
  Statement(sqlite3_stmt* statement, DamageNote* damage);
  Result<void> check_bind(int code);

  sqlite3_stmt* statement_;  // null for a text without any statement (only comments)
  DamageNote* damage_;
  // The result's column names, filled by the first column_index() of a run.
  // A statement is prepared again (and its columns may change) only in the
  // first step() after a reset, so reset() empties it.
  mutable std::vector<std::string> column_names_;
};

}  // namespace pelr::base::sqlite
