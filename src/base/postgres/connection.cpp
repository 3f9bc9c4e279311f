/*
 * Opens libpq sessions and runs SQL over them, turning each libpq outcome into a Result.
 * Statements from execute and query are first checked for NUL characters, then sent, and the raw
 * result goes through checked, which yields either an owned QueryResult or the server's error. The
 * QueryResult accessors read directly from that owned result, and the strings they return are
 * copies that outlive it.
 */
#include "base/postgres/connection.h"

#include <libpq-fe.h>

#include <charconv>
#include <string>
#include <vector>

namespace pelr::base::postgres {

namespace {

// libpq ends its messages with a newline, so "connection refused\n" becomes "connection refused";
// null gives an empty string.
std::string trimmed(const char* text) {
  std::string out = text != nullptr ? text : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

void drop_notice(void*, const char*) {}

}  // namespace

void QueryResult::Free::operator()(pg_result* result) const {
  PQclear(result);
}

int QueryResult::rows() const {
  return PQntuples(result_.get());
}

int QueryResult::columns() const {
  return PQnfields(result_.get());
}

std::string QueryResult::column_name(int column) const {
  return PQfname(result_.get(), column);
}

// Compares names byte for byte from the left, so when two columns share a name the lower index
// wins.
std::optional<int> QueryResult::column_index(std::string_view name) const {
  // PQfnumber would fold the name to lower case unless it were quoted.
  for (int column = 0; column < columns(); ++column) {
    if (name == PQfname(result_.get(), column)) return column;
  }
  return std::nullopt;
}

// The numbers are the server's type ids. numeric counts as kFloat, though text() still returns all
// its digits.
ValueKind QueryResult::kind(int column) const {
  switch (PQftype(result_.get(), column)) {
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
      return ValueKind::kInteger;
    case 700:   // float4
    case 701:   // float8
    case 1700:  // numeric
      return ValueKind::kFloat;
    case 17:  // bytea
      return ValueKind::kBytes;
    default:
      // Every other type reaches the client as its text form.
      return ValueKind::kText;
  }
}

bool QueryResult::is_null(int row, int column) const {
  return PQgetisnull(result_.get(), row, column) != 0;
}

// NULL and an empty text both come back as ""; only is_null tells them apart.
std::string QueryResult::text(int row, int column) const {
  return std::string(PQgetvalue(result_.get(), row, column),
                     static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

void Connection::Close::operator()(pg_conn* connection) const {
  PQfinish(connection);
}

Result<Connection> Connection::open(const std::string& conninfo) {
  // Owned from here on, because libpq wants PQfinish even for a session that failed to connect;
  // each early return below then closes it.
  Connection connection(PQconnectdb(conninfo.c_str()));
  // Null means libpq could not allocate the object; a refused session comes back non-null with a
  // bad status.
  if (!connection.connection_) {
    return fail(PostgresError::kCannotConnect, "out of memory while connecting", SqlState{});
  }
  pg_conn* raw = connection.connection_.get();
  if (PQstatus(raw) != CONNECTION_OK) {
    return fail(PostgresError::kCannotConnect, trimmed(PQerrorMessage(raw)), SqlState{});
  }
  PQsetNoticeProcessor(raw, drop_notice, nullptr);
  if (PQsetClientEncoding(raw, "UTF8") != 0) {
    return fail(PostgresError::kCannotConnect, trimmed(PQerrorMessage(raw)), SqlState{});
  }
  return connection;
}

Connection::~Connection() = default;

Result<QueryResult> Connection::checked(pg_result* raw) {
  // Takes ownership before any check, so the result is freed on each path. The error fields point
  // into it and are copied before it goes. A null result reads as a fatal error without fields,
  // which leaves the connection's own message and an empty SQLSTATE.
  QueryResult result(raw);
  ExecStatusType status = PQresultStatus(raw);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  const char* primary = PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY);
  const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
  std::string message =
      primary != nullptr ? std::string(primary) : trimmed(PQerrorMessage(connection_.get()));
  return fail(PostgresError::kFailed, std::move(message), SqlState{state != nullptr ? state : ""});
}

Result<void> Connection::execute(std::string_view sql) {
  // PQexec takes a C string: a statement cut at a NUL would run something else.
  if (sql.find('\0') != std::string_view::npos) {
    return fail(PostgresError::kFailed, "the SQL text holds a NUL character", SqlState{});
  }
  // The copy supplies the terminating NUL that a string_view need not have.
  Result<QueryResult> result = checked(PQexec(connection_.get(), std::string(sql).c_str()));
  if (!result) return fail(result.error());
  return {};
}

Result<QueryResult> Connection::query(std::string_view sql, std::span<const Parameter> parameters) {
  if (sql.find('\0') != std::string_view::npos) {
    return fail(PostgresError::kFailed, "the SQL text holds a NUL character", SqlState{});
  }
  std::vector<unsigned> types;
  // These pointers lead into the caller's parameters, which must stay unchanged until PQexecParams
  // returns. Index 0 of both vectors is $1.
  std::vector<const char*> values;
  types.reserve(parameters.size());
  values.reserve(parameters.size());
  for (const Parameter& parameter : parameters) {
    // Values are sent as C strings: one with a NUL would be stored cut short.
    if (parameter.value() && parameter.value()->find('\0') != std::string::npos) {
      return fail(PostgresError::kFailed,
                  "a text value holds a NUL character, which PostgreSQL cannot store", SqlState{});
    }
    types.push_back(parameter.type());
    // A null pointer is SQL NULL; an empty text sends a pointer to "" and stays distinct from it.
    values.push_back(parameter.value() ? parameter.value()->c_str() : nullptr);
  }
  // Null lengths and formats declare each parameter as text, and the final 0 asks for text
  // results, which text() relies on.
  return checked(PQexecParams(connection_.get(), std::string(sql).c_str(),
                              static_cast<int>(parameters.size()), types.data(), values.data(),
                              nullptr, nullptr, 0));
}

bool Connection::in_transaction() const {
  return PQtransactionStatus(connection_.get()) != PQTRANS_IDLE;
}

}  // namespace pelr::base::postgres
