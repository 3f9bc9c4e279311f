// The store's SQL interface over the PostgreSQL layer in base/postgres.

#include <charconv>
#include <utility>
#include <vector>

#include "base/postgres/pool.h"
#include "store/sql_pool.h"

namespace pelr::store {

namespace {

namespace pg = base::postgres;

// A statement is sent with its values when it first steps, and its rows are
// then read from the received result: the store reads every row of a result
// before it converts any, so nothing is gained by fetching them one at a time.
class PostgresStatement final : public SqlStatement {
 public:
  // The SQL text is copied because it is sent only at the first step; the connection is borrowed
  // and must outlive the statement.
  PostgresStatement(pg::Connection& connection, std::string_view sql)
      : connection_(&connection), sql_(sql) {}

  Result<void> bind_text(int index, std::string_view value) override {
    return bind(index, pg::Parameter::text(value));
  }
  Result<void> bind_int64(int index, std::int64_t value) override {
    return bind(index, pg::Parameter::int8(value));
  }
  Result<void> bind_null(int index) override { return bind(index, pg::Parameter::null()); }

  // The first call runs the query and later ones only move the row index. With two rows the index
  // goes 0, 1, 2 and the answers are true, true, false; an empty result answers false at once.
  // Columns may be read only after a true. A failed query leaves no result behind, so another call
  // would send it again.
  Result<bool> step() override {
    if (!result_) {
      Result<pg::QueryResult> result = connection_->query(sql_, parameters_);
      if (!result) return std::unexpected(std::move(result.error()));
      result_.emplace(std::move(*result));
      row_ = -1;
    }
    return ++row_ < result_->rows();
  }
  // Drops the rows but keeps the bound values: the next step runs the query again with whatever
  // has been bound since, and with the old value at each index not bound anew.
  void reset() override { result_.reset(); }

  std::optional<int> column_index(std::string_view name) const override {
    // Names are known only once a step has fetched a result; before that the answer is none.
    return result_ ? result_->column_index(name) : std::nullopt;
  }
  ColumnKind column_kind(int column) const override {
    // Null belongs to the single row and the kind to the whole column, so null has to be tested
    // first.
    if (result_->is_null(row_, column)) return ColumnKind::kNull;
    switch (result_->kind(column)) {
      case pg::ValueKind::kInteger:
        return ColumnKind::kInteger;
      case pg::ValueKind::kFloat:
        return ColumnKind::kFloat;
      case pg::ValueKind::kBytes:
        return ColumnKind::kBlob;
      case pg::ValueKind::kText:
        break;
    }
    return ColumnKind::kText;
  }
  std::int64_t column_int64(int column) const override {
    std::string text = result_->text(row_, column);
    std::int64_t value = 0;
    // The value is parsed from its decimal text. from_chars leaves the 0 in place when the text
    // starts with no number or the number does not fit 64 bits.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  }
  std::string column_text(int column) const override { return result_->text(row_, column); }

 private:
  Result<void> bind(int index, pg::Parameter parameter) {
    if (index < 1) {
      return fail(pg::PostgresError::kFailed, "parameters are numbered from 1", pg::SqlState{});
    }
    // The list grows to the highest index bound: binding 3 first makes three entries, with 1 and 2
    // null until they are bound. Binding an index again replaces its value.
    if (parameters_.size() < static_cast<std::size_t>(index)) {
      parameters_.resize(static_cast<std::size_t>(index), pg::Parameter::null());
    }
    parameters_[static_cast<std::size_t>(index) - 1] = std::move(parameter);
    return {};
  }

  pg::Connection* connection_;
  std::string sql_;
  std::vector<pg::Parameter> parameters_;
  std::optional<pg::QueryResult> result_;
  int row_ = -1;
};

// Holds one pooled connection for as long as it lives; the statements it prepares point into that
// connection, so they must be gone first.
class PostgresConnection final : public SqlConnection {
 public:
  explicit PostgresConnection(pg::PooledConnection connection)
      : connection_(std::move(connection)) {}

  // The server refuses a second statement in a text sent with parameters.
  Result<std::unique_ptr<SqlStatement>> prepare(std::string_view sql) override {
    // Nothing is sent yet, so a mistake in the SQL shows at the first step and not here.
    return std::make_unique<PostgresStatement>(*connection_, sql);
  }
  Result<void> execute(std::string_view sql) override { return connection_->execute(sql); }
  bool in_transaction() const override { return connection_->in_transaction(); }

 private:
  pg::PooledConnection connection_;
};

class PostgresSqlPool final : public SqlPool {
 public:
  explicit PostgresSqlPool(pg::Pool pool) : pool_(std::move(pool)) {}

  Result<std::unique_ptr<SqlConnection>> acquire() const override {
    Result<pg::PooledConnection> connection = pool_.acquire();
    if (!connection) return std::unexpected(std::move(connection.error()));
    return std::make_unique<PostgresConnection>(std::move(*connection));
  }

 private:
  pg::Pool pool_;
};

}  // namespace

Result<std::unique_ptr<SqlPool>> open_postgres_pool(std::string_view url, base::Clock& clock) {
  Result<pg::Pool> pool = pg::Pool::open(std::string(url), {}, clock);
  if (!pool) return std::unexpected(std::move(pool.error()));
  return std::make_unique<PostgresSqlPool>(std::move(*pool));
}

}  // namespace pelr::store
