/*
 * Reads one column of the current result row after testing what kind of value it holds, with one
 * set of templates serving two statement classes. The public overloads turn a name or a caller's
 * position into a Column, the templates hand it to checked_column, and only an index that comes
 * back from there is used to fetch a value. An absent column and a wrong kind both end as database
 * errors that carry the column's name. Nothing is kept between calls, so a lookup by name is
 * repeated for each value read.
 */
#include "store/row_columns.h"

#include <fmt/format.h>

#include "store/errors.h"

namespace pelr::store {

namespace {

// The kNull case leaves the switch for the final return, so every path yields a text and no
// default label hides an enumerator that is not handled.
std::string_view type_name(ColumnKind type) {
  switch (type) {
    case ColumnKind::kInteger:
      return "INTEGER";
    case ColumnKind::kFloat:
      return "REAL";
    case ColumnKind::kText:
      return "TEXT";
    case ColumnKind::kBlob:
      return "BLOB";
    case ColumnKind::kNull:
      break;
  }
  return "NULL";
}

ColumnKind kind_of(const SqlStatement& row, int column) {
  return row.column_kind(column);
}

// Together with the overload above, this gives both statement classes the same ColumnKind, which
// is what lets the templates below compare kinds without knowing the class.
ColumnKind kind_of(const base::sqlite::Statement& row, int column) {
  switch (row.column_type(column)) {
    case base::sqlite::ColumnType::kInteger:
      return ColumnKind::kInteger;
    case base::sqlite::ColumnType::kFloat:
      return ColumnKind::kFloat;
    case base::sqlite::ColumnType::kText:
      return ColumnKind::kText;
    case base::sqlite::ColumnType::kBlob:
      return ColumnKind::kBlob;
    case base::sqlite::ColumnType::kNull:
      break;
  }
  return ColumnKind::kNull;
}

// A column's position, found by its name or given by the caller, with the
// name for the error messages.
struct Column {
  // Empty when the lookup by name found nothing; checked_column turns that into an error before
  // the index is used.
  std::optional<int> index;
  std::string_view name;
};

template <class Row>
Column named(const Row& row, std::string_view name) {
  return {row.column_index(name), name};
}

// The column's index when it holds `wanted` (or NULL, when `nullable`).
template <class Row>
Result<int> checked_column(const Row& row, Column column, ColumnKind wanted, bool nullable) {
  // Must come before kind_of, which needs an index to look at.
  if (!column.index) {
    return fail(database_error(fmt::format("no column found for name: {}", column.name)));
  }
  ColumnKind found = kind_of(row, *column.index);
  // For a nullable text column both TEXT and NULL pass, while INTEGER fails with "found INTEGER
  // where TEXT was expected". Kinds must match exactly: an INTEGER is not accepted where REAL is
  // wanted.
  if (found == wanted || (nullable && found == ColumnKind::kNull)) return *column.index;
  return fail(
      database_error(fmt::format("error reading column \"{}\": found {} where {} was expected",
                                 column.name, type_name(found), type_name(wanted))));
}

template <class Row>
Result<std::string> text_of(const Row& row, Column name) {
  Result<int> column = checked_column(row, name, ColumnKind::kText, false);
  if (!column) return fail(column.error());
  return row.column_text(*column);
}

template <class Row>
Result<std::optional<std::string>> nullable_text_of(const Row& row, Column name) {
  Result<int> column = checked_column(row, name, ColumnKind::kText, true);
  if (!column) return fail(column.error());
  // The kind is asked for again because checked_column returns the same index for TEXT and for
  // NULL. An empty text is still a present value, distinct from NULL.
  if (kind_of(row, *column) == ColumnKind::kNull) return std::optional<std::string>();
  return std::optional<std::string>(row.column_text(*column));
}

template <class Row>
Result<std::int64_t> integer_of(const Row& row, Column name) {
  Result<int> column = checked_column(row, name, ColumnKind::kInteger, false);
  if (!column) return fail(column.error());
  return row.column_int64(*column);
}

}  // namespace

Result<std::string> text_column(const SqlStatement& row, std::string_view name) {
  return text_of(row, named(row, name));
}

Result<std::optional<std::string>> nullable_text_column(const SqlStatement& row,
                                                        std::string_view name) {
  return nullable_text_of(row, named(row, name));
}

Result<std::int64_t> integer_column(const SqlStatement& row, std::string_view name) {
  return integer_of(row, named(row, name));
}

// The position fills the index directly, so the "no column found" error cannot arise here; the
// caller must give a position that the row has.
Result<std::string> text_column(const SqlStatement& row, int column, std::string_view name) {
  return text_of(row, Column{column, name});
}

Result<std::optional<std::string>> nullable_text_column(const SqlStatement& row, int column,
                                                        std::string_view name) {
  return nullable_text_of(row, Column{column, name});
}

Result<std::int64_t> integer_column(const SqlStatement& row, int column, std::string_view name) {
  return integer_of(row, Column{column, name});
}

Result<std::string> text_column(const base::sqlite::Statement& row, std::string_view name) {
  return text_of(row, named(row, name));
}

Result<std::optional<std::string>> nullable_text_column(const base::sqlite::Statement& row,
                                                        std::string_view name) {
  return nullable_text_of(row, named(row, name));
}

Result<std::int64_t> integer_column(const base::sqlite::Statement& row, std::string_view name) {
  return integer_of(row, named(row, name));
}

}  // namespace pelr::store
