#pragma once

// Reading the columns of a result row by name, each checked against the type
// its table gives it: a text column must hold TEXT, an integer column INTEGER,
// and NULL is read only where the column allows it. SQLite would convert
// silently between storage classes; a stored value of the wrong class is a
// damaged row and fails the read with kDatabase instead. On PostgreSQL the
// column's type decides (sql_connection.h), with the same messages.
//
// Use on the thread that owns the statement, while it stands on a row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/sqlite/statement.h"
#include "store/sql_connection.h"

namespace pelr::store {

Result<std::string> text_column(const SqlStatement& row, std::string_view name);
Result<std::optional<std::string>> nullable_text_column(const SqlStatement& row,
                                                        std::string_view name);
Result<std::int64_t> integer_column(const SqlStatement& row, std::string_view name);

// The same for a column at a position the caller fixed in its own SELECT list,
// so that no row looks its columns up by name; `name` is the column's name in
// that list, for the error messages.
Result<std::string> text_column(const SqlStatement& row, int column, std::string_view name);
Result<std::optional<std::string>> nullable_text_column(const SqlStatement& row, int column,
                                                        std::string_view name);
Result<std::int64_t> integer_column(const SqlStatement& row, int column, std::string_view name);

// The same on a statement of the SQLite layer, for the read models, which keep
// their own SQLite database.
Result<std::string> text_column(const base::sqlite::Statement& row, std::string_view name);
Result<std::optional<std::string>> nullable_text_column(const base::sqlite::Statement& row,
                                                        std::string_view name);
Result<std::int64_t> integer_column(const base::sqlite::Statement& row, std::string_view name);

}  // namespace pelr::store
