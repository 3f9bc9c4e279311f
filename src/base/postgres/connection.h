#pragma once

// A connection to a PostgreSQL server through libpq.
//
//   Result<Connection> c = Connection::open("postgresql:///events?host=/run/pg");
//   Result<QueryResult> rows = c->query("SELECT id FROM t WHERE n > $1",
//                                       {Parameter::int8(5)});
//
// Values travel in PostgreSQL's text form, and the client encoding is UTF-8
// whatever the server's default. Notices (such as "relation already exists,
// skipping") are dropped rather than printed on standard error. Failures are
// PostgresError values carrying the server's primary message, or libpq's own
// for a connection that fails; the payload is the SQLSTATE code when the
// server gave one.
//
// A Connection is used by one thread at a time (libpq allows many connections
// on many threads); hand it between threads only whole. Closing is its
// destructor, which ends an open transaction with the session.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

struct pg_conn;
struct pg_result;

namespace pelr::base::postgres {

enum class PostgresError {
  kCannotConnect,  // the server could not be reached or refused the session
  kFailed,         // a statement failed, or a value could not be sent
  kTimedOut,       // no pooled connection became free within the acquire time-out
};

// The server's five-character SQLSTATE of a failure (for example "23505" for a
// unique violation); empty for failures of libpq or of this layer.
struct SqlState {
  std::string code;
};

// One bound value: a text, a 64-bit integer or NULL, with the type the server
// is told (so "$1" needs no cast in the statement).
class Parameter {
 public:
  static Parameter text(std::string_view value) { return Parameter(kText, std::string(value)); }
  static Parameter int8(std::int64_t value) { return Parameter(kInt8, std::to_string(value)); }
  static Parameter null() { return Parameter(0, std::nullopt); }

  unsigned type() const { return type_; }
  const std::optional<std::string>& value() const { return value_; }

 private:
  static constexpr unsigned kText = 25;  // the server's type ids
  static constexpr unsigned kInt8 = 20;
  Parameter(unsigned type, std::optional<std::string> value)
      : type_(type), value_(std::move(value)) {}
  unsigned type_;  // 0: let the server infer it
  std::optional<std::string> value_;
};

// The kind of a result column, from the server's type of it.
enum class ValueKind { kInteger, kFloat, kText, kBytes };

// The rows of a query, fully received. Rows and columns are numbered from 0.
class QueryResult {
 public:
  int rows() const;
  int columns() const;
  std::string column_name(int column) const;
  // The column named `name` (exact match), if any.
  std::optional<int> column_index(std::string_view name) const;
  ValueKind kind(int column) const;
  bool is_null(int row, int column) const;
  // The value in its text form; "" for NULL.
  std::string text(int row, int column) const;

 private:
  friend class Connection;
  struct Free {
    void operator()(pg_result* result) const;
  };
  explicit QueryResult(pg_result* result) : result_(result) {}
  std::unique_ptr<pg_result, Free> result_;
};

class Connection {
 public:
  // `conninfo` is a libpq connection string or a "postgresql://" or
  // "postgres://" URI; kCannotConnect with libpq's message when it fails.
  static Result<Connection> open(const std::string& conninfo);

  Connection(Connection&& other) noexcept = default;
  Connection& operator=(Connection&& other) noexcept = default;
  ~Connection();

  // Runs every statement of `sql` in order, without parameters, discarding rows.
  Result<void> execute(std::string_view sql);

  // Runs one statement with its "$n" parameters. A text holding a NUL
  // character is refused (kFailed) rather than cut short.
  Result<QueryResult> query(std::string_view sql, std::span<const Parameter> parameters = {});

  // True while a transaction is open, also one that failed and awaits its
  // ROLLBACK, and while the connection is broken.
  bool in_transaction() const;

 private:
  struct Close {
    void operator()(pg_conn* connection) const;
  };
  explicit Connection(pg_conn* connection) : connection_(connection) {}
  Result<QueryResult> checked(pg_result* result);
  std::unique_ptr<pg_conn, Close> connection_;
};

}  // namespace pelr::base::postgres
