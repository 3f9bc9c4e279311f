/*
 * Both public calls take their statement from ready(), which keeps one prepared statement for each
 * SQL text, and both reset it and clear its bindings before they return. The outcome is held in a
 * local first, so the clean-up runs on success and failure alike.
 */
#include "readmodel/row_writer.h"

#include "store/row_columns.h"

namespace pelr::readmodel {

Result<base::sqlite::Statement*> RowWriter::ready(std::string_view sql,
                                                  std::initializer_list<SqlValue> values) {
  // The hash is transparent, so a hit is found by the view itself; only a miss copies the text
  // into a key.
  auto found = prepared_.find(sql);
  if (found == prepared_.end()) {
    Result<base::sqlite::Statement> statement = connection_->prepare(sql);
    if (!statement) return fail(statement.error());
    found = prepared_.emplace(std::string(sql), std::move(*statement)).first;
  }
  base::sqlite::Statement& statement = found->second;
  statement.reset();
  // The texts outlive the call that runs the statement, which clears them
  // before it returns: copying them into SQLite would only cost time.
  if (Result<void> bound = bind_values(statement, values, TextBinding::kUnowned); !bound) {
    statement.clear_bindings();
    return fail(bound.error());
  }
  // The pointer stays good when later texts are added, because a rehash of an unordered_map does
  // not move its elements.
  return &statement;
}

Result<void> RowWriter::run(std::string_view sql, std::initializer_list<SqlValue> values) {
  Result<base::sqlite::Statement*> statement = ready(sql, values);
  if (!statement) return fail(statement.error());
  Result<bool> row = (*statement)->step();
  while (row && *row) row = (*statement)->step();
  (*statement)->reset();
  (*statement)->clear_bindings();
  if (!row) return fail(row.error());
  return {};
}

Result<std::optional<std::int64_t>> RowWriter::query_integer(
    std::string_view sql, std::string_view column, std::initializer_list<SqlValue> values) {
  Result<base::sqlite::Statement*> statement = ready(sql, values);
  if (!statement) return fail(statement.error());
  Result<bool> row = (*statement)->step();
  Result<std::optional<std::int64_t>> out = std::optional<std::int64_t>();
  if (!row) {
    out = fail(row.error());
  } else if (*row) {
    // The column is read before the reset below, which gives up the current row.
    Result<std::int64_t> value = store::integer_column(**statement, column);
    if (value) {
      out = std::optional<std::int64_t>(*value);
    } else {
      out = fail(value.error());
    }
  }
  // The read ends here, so the connection holds no read lock afterwards.
  (*statement)->reset();
  (*statement)->clear_bindings();
  return out;
}

// ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow to close
// it. Both results are dropped, and atomically() returns the error that led here.
void RowWriter::undo() {
  (void)run("ROLLBACK TO row_update", {});
  (void)run("RELEASE row_update", {});
}

}  // namespace pelr::readmodel
