#pragma once

// `RowWriter`: the connection the row updates write through, with each fixed
// statement text prepared once and reused for every later event. The rebuild
// keeps one writer for its whole run; the command actor may keep one for as
// long as it holds its connection.
//
//   RowWriter rows(*connection);
//   rows.run("DELETE FROM matters WHERE id = ?", {id_text});
//   rows.atomically([&]() -> Result<void> { ... several run() calls ... });
//
// Values are bound to the "?" placeholders in order (sql_values.h). Failures
// are the SQL layer's errors, unchanged.
//
// A statement outside atomically() commits by itself unless the caller has a
// transaction open on the connection. atomically() runs its body inside a
// savepoint, so its statements stay together or not at all both on their own
// (the savepoint is then the transaction) and inside a caller's transaction
// (the rebuild's), where only the body's statements are undone.
//
// Not thread-safe: use a writer on the thread that uses its connection, and
// destroy it before the connection is closed or given back to its pool.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/result.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

class RowWriter {
 public:
  explicit RowWriter(base::sqlite::Connection& connection) : connection_(&connection) {}
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // Runs `sql` to its end with `values` bound.
  Result<void> run(std::string_view sql, std::initializer_list<SqlValue> values);

  // Runs a query of at most one row and reads its integer column `column`
  // (which must hold an INTEGER); none when the query yields no row.
  Result<std::optional<std::int64_t>> query_integer(std::string_view sql, std::string_view column,
                                                    std::initializer_list<SqlValue> values);

  // Runs `body` (returning Result<void>) so that its statements take effect
  // together or not at all; returns the body's error, or the commit's.
  template <class Body>
  Result<void> atomically(Body&& body) {
    if (Result<void> begun = run("SAVEPOINT row_update", {}); !begun) return begun;
    Result<void> done = std::forward<Body>(body)();
    if (done) done = run("RELEASE row_update", {});
    if (!done) undo();
    return done;
  }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  // The prepared statement of `sql`, reset, with `values` bound uncopied: its
  // caller clears the bindings before it returns.
  Result<base::sqlite::Statement*> ready(std::string_view sql,
                                         std::initializer_list<SqlValue> values);
  // Rolls back and closes the savepoint of atomically(); a failure here means
  // the database already rolled back on its own.
  void undo();

  base::sqlite::Connection* connection_;
  std::unordered_map<std::string, base::sqlite::Statement, TextHash, std::equal_to<>> prepared_;
};

}  // namespace pelr::readmodel
