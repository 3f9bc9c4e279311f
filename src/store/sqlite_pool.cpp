// The store's SQL interface over the SQLite layer in base/sqlite.
//
// Each connection keeps the statements it has prepared, keyed by their SQL
// text: the store runs a handful of fixed texts (the transaction verbs, the
// head read and write, the event insert, the pool's own check), and preparing
// them afresh for every append cost about a fifth of its time.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/connection_pool.h"
#include "base/sqlite/pool.h"
#include "store/database_url.h"
#include "store/sql_pool.h"

namespace pelr::store {

namespace {

namespace sqlite = base::sqlite;

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

// One connection and its prepared statements. A statement is lent out whole
// (moved out of its slot) and put back reset when its user is done, so two
// users of one text at once never share it: the second gets one of its own,
// which is dropped if the slot has been refilled meanwhile.
class CachingConnection {
 public:
  using Slot = std::optional<sqlite::Statement>;

  explicit CachingConnection(sqlite::Connection connection) : connection_(std::move(connection)) {}

  // The statement for `sql` and the slot it goes back to.
  Result<std::pair<sqlite::Statement, Slot*>> take(std::string_view sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) it = statements_.emplace(std::string(sql), std::nullopt).first;
    Slot& slot = it->second;
    if (slot) {
      sqlite::Statement statement = std::move(*slot);
      slot.reset();
      return std::pair{std::move(statement), &slot};
    }
    Result<sqlite::Statement> prepared = connection_.prepare_persistent(sql);
    if (!prepared) return std::unexpected(std::move(prepared.error()));
    return std::pair{std::move(*prepared), &slot};
  }

  // Texts of one statement run from the cache; others (a schema) as they come.
  Result<void> execute(std::string_view sql) {
    if (sql.find(';') != std::string_view::npos) return connection_.execute(sql);
    Result<std::pair<sqlite::Statement, Slot*>> taken = take(sql);
    if (!taken) return connection_.execute(sql);
    auto& [statement, slot] = *taken;
    Result<void> ran;
    for (;;) {
      Result<bool> row = statement.step();
      if (!row) {
        ran = std::unexpected(std::move(row.error()));
        break;
      }
      if (!*row) break;
    }
    give_back(std::move(statement), *slot);
    return ran;
  }

  static void give_back(sqlite::Statement statement, Slot& slot) {
    if (slot) return;
    // A statement left on a row would hold its read snapshot open.
    statement.reset();
    statement.clear_bindings();
    slot.emplace(std::move(statement));
  }

  bool in_transaction() const { return connection_.in_transaction(); }

 private:
  // Declared first so the statements are finalised before the connection closes.
  sqlite::Connection connection_;
  std::unordered_map<std::string, Slot, TextHash, std::equal_to<>> statements_;
};

using CachingPool = base::ConnectionPool<CachingConnection>;

class SqliteStatement final : public SqlStatement {
 public:
  SqliteStatement(sqlite::Statement statement, CachingConnection::Slot* slot)
      : statement_(std::move(statement)), slot_(slot) {}
  ~SqliteStatement() override { CachingConnection::give_back(std::move(statement_), *slot_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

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
  CachingConnection::Slot* slot_;
};

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(base::Pooled<CachingConnection> connection)
      : connection_(std::move(connection)) {}

  Result<std::unique_ptr<SqlStatement>> prepare(std::string_view sql) override {
    auto taken = connection_->take(sql);
    if (!taken) return std::unexpected(std::move(taken.error()));
    return std::make_unique<SqliteStatement>(std::move(taken->first), taken->second);
  }
  Result<void> execute(std::string_view sql) override { return connection_->execute(sql); }
  bool in_transaction() const override { return connection_->in_transaction(); }

 private:
  base::Pooled<CachingConnection> connection_;
};

class SqliteSqlPool final : public SqlPool {
 public:
  explicit SqliteSqlPool(CachingPool pool) : pool_(std::move(pool)) {}

  Result<std::unique_ptr<SqlConnection>> acquire() const override {
    Result<base::Pooled<CachingConnection>> connection = pool_.acquire();
    if (!connection) return std::unexpected(std::move(connection.error()));
    return std::make_unique<SqliteConnection>(std::move(*connection));
  }

 private:
  CachingPool pool_;
};

}  // namespace

Result<std::unique_ptr<SqlPool>> open_sqlite_pool(std::string_view url, base::Clock& clock) {
  Result<SqliteLocation> location = parse_sqlite_url(url);
  if (!location) return std::unexpected(std::move(location.error()));
  sqlite::ConnectionOptions options;
  options.create = location->create;
  options.synchronous = sqlite::Synchronous::kFull;
  // The limits of the SQLite layer's own pool.
  const sqlite::PoolOptions defaults;
  base::PoolSetup<CachingConnection> setup{
      .open = [path = location->path, options]() -> Result<CachingConnection> {
        Result<sqlite::Connection> connection = sqlite::Connection::open(path, options);
        if (!connection) return std::unexpected(std::move(connection.error()));
        return CachingConnection(std::move(*connection));
      },
      .timed_out = sqlite::pool_timed_out_error,
      .limits = {.max_connections = defaults.max_connections,
                 .acquire_timeout = defaults.acquire_timeout,
                 .idle_timeout = defaults.idle_timeout,
                 .max_lifetime = defaults.max_lifetime}};
  Result<CachingPool> pool = CachingPool::open(std::move(setup), clock);
  if (!pool) return std::unexpected(std::move(pool.error()));
  return std::make_unique<SqliteSqlPool>(std::move(*pool));
}

}  // namespace pelr::store
