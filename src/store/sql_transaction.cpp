#include "store/sql_transaction.h"

#include <utility>

namespace pelr::store {

Result<SqlTransaction> SqlTransaction::begin(SqlConnection& connection, SqlDialect dialect,
                                             bool for_append) {
  Result<void> begun =
      connection.execute(dialect == SqlDialect::kPostgres ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                         : for_append                     ? "BEGIN IMMEDIATE"
                                                          : "BEGIN");
  if (!begun) return std::unexpected(std::move(begun.error()));
  return SqlTransaction(&connection);
}

SqlTransaction::SqlTransaction(SqlTransaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

SqlTransaction::~SqlTransaction() {
  // A failed rollback leaves the connection inside the transaction; the pool
  // rolls it back or closes it before anyone else can use it.
  if (connection_ != nullptr && connection_->in_transaction()) {
    (void)connection_->execute("ROLLBACK");
  }
}

Result<void> SqlTransaction::commit() {
  Result<void> committed = connection_->execute("COMMIT");
  if (!committed) return committed;
  connection_ = nullptr;
  return {};
}

}  // namespace pelr::store
