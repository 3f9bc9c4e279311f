// The store's SQL interface over the SQLite layer in base/sqlite.

#include <utility>

#include "base/sqlite/pool.h"
#include "store/database_url.h"
#include "store/sql_pool.h"

namespace pelr::store {

namespace {

namespace sqlite = base::sqlite;

class SqliteStatement final : public SqlStatement {
 public:
  explicit SqliteStatement(sqlite::Statement statement) : statement_(std::move(statement)) {}

  Result<void> bind_text(int index, std::string_view value) override {
    return statement_.bind_text(index, value);
  }
  Result<void> bind_int64(int index, std::int64_t value) override {
    return statement_.bind_int64(index, value);
  }
  Result<void> bind_null(int index) override { return statement_.bind_null(index); }
  Result<bool> step() override { return statement_.step(); }
  void reset() override { statement_.reset(); }

  std::optional<int> column_index(std::string_view name) const override {
    return statement_.column_index(name);
  }
  ColumnKind column_kind(int column) const override {
    switch (statement_.column_type(column)) {
      case sqlite::ColumnType::kInteger:
        return ColumnKind::kInteger;
      case sqlite::ColumnType::kFloat:
        return ColumnKind::kFloat;
      case sqlite::ColumnType::kText:
        return ColumnKind::kText;
      case sqlite::ColumnType::kBlob:
        return ColumnKind::kBlob;
      case sqlite::ColumnType::kNull:
        break;
    }
    return ColumnKind::kNull;
  }
  std::int64_t column_int64(int column) const override { return statement_.column_int64(column); }
  std::string column_text(int column) const override { return statement_.column_text(column); }

 private:
  sqlite::Statement statement_;
};

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(sqlite::PooledConnection connection)
      : connection_(std::move(connection)) {}

  Result<std::unique_ptr<SqlStatement>> prepare(std::string_view sql) override {
    Result<sqlite::Statement> statement = connection_->prepare(sql);
    if (!statement) return std::unexpected(std::move(statement.error()));
    return std::make_unique<SqliteStatement>(std::move(*statement));
  }
  Result<void> execute(std::string_view sql) override { return connection_->execute(sql); }
  bool in_transaction() const override { return connection_->in_transaction(); }

 private:
  sqlite::PooledConnection connection_;
};

class SqliteSqlPool final : public SqlPool {
 public:
  explicit SqliteSqlPool(sqlite::Pool pool) : pool_(std::move(pool)) {}

  Result<std::unique_ptr<SqlConnection>> acquire() const override {
    Result<sqlite::PooledConnection> connection = pool_.acquire();
    if (!connection) return std::unexpected(std::move(connection.error()));
    return std::make_unique<SqliteConnection>(std::move(*connection));
  }

 private:
  sqlite::Pool pool_;
};

}  // namespace

Result<std::unique_ptr<SqlPool>> open_sqlite_pool(std::string_view url, base::Clock& clock) {
  Result<SqliteLocation> location = parse_sqlite_url(url);
  if (!location) return std::unexpected(std::move(location.error()));
  sqlite::PoolOptions options;
  options.path = location->path;
  options.connection.create = location->create;
  options.connection.synchronous = sqlite::Synchronous::kFull;
  Result<sqlite::Pool> pool = sqlite::Pool::open(std::move(options), clock);
  if (!pool) return std::unexpected(std::move(pool.error()));
  return std::make_unique<SqliteSqlPool>(std::move(*pool));
}

}  // namespace pelr::store
