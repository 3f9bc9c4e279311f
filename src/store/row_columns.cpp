#include "store/row_columns.h"

#include <fmt/format.h>

#include "store/errors.h"

namespace pelr::store {

namespace {

using base::sqlite::ColumnType;

std::string_view type_name(ColumnType type) {
  switch (type) {
    case ColumnType::kInteger:
      return "INTEGER";
    case ColumnType::kFloat:
      return "REAL";
    case ColumnType::kText:
      return "TEXT";
    case ColumnType::kBlob:
      return "BLOB";
    case ColumnType::kNull:
      break;
  }
  return "NULL";
}

// The column's index when it holds `wanted` (or NULL, when `nullable`).
Result<int> checked_column(const base::sqlite::Statement& row, std::string_view name,
                           ColumnType wanted, bool nullable) {
  std::optional<int> column = row.column_index(name);
  if (!column) return fail(database_error(fmt::format("no column found for name: {}", name)));
  ColumnType found = row.column_type(*column);
  if (found == wanted || (nullable && found == ColumnType::kNull)) return *column;
  return fail(
      database_error(fmt::format("error reading column \"{}\": found {} where {} was expected",
                                 name, type_name(found), type_name(wanted))));
}

}  // namespace

Result<std::string> text_column(const base::sqlite::Statement& row, std::string_view name) {
  Result<int> column = checked_column(row, name, ColumnType::kText, false);
  if (!column) return fail(column.error());
  return row.column_text(*column);
}

Result<std::optional<std::string>> nullable_text_column(const base::sqlite::Statement& row,
                                                        std::string_view name) {
  Result<int> column = checked_column(row, name, ColumnType::kText, true);
  if (!column) return fail(column.error());
  if (row.column_type(*column) == ColumnType::kNull) return std::optional<std::string>();
  return std::optional<std::string>(row.column_text(*column));
}

Result<std::int64_t> integer_column(const base::sqlite::Statement& row, std::string_view name) {
  Result<int> column = checked_column(row, name, ColumnType::kInteger, false);
  if (!column) return fail(column.error());
  return row.column_int64(*column);
}

}  // namespace pelr::store
