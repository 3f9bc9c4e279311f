/*
 * Ties an open transaction to an object's lifetime, so that leaving a scope without a commit rolls
 * it back. A non-null connection_ means this object is still responsible for ending the
 * transaction; a move, a successful commit or a rollback clears it.
 */
#include "base/sqlite/transaction.h"

#include <utility>

namespace pelr::base::sqlite {

Result<Transaction> Transaction::begin(Connection& connection, TransactionMode mode) {
  Result<void> begun =
      connection.execute(mode == TransactionMode::kImmediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!begun) return fail(begun.error());
  return Transaction(&connection);
}

Transaction::Transaction(Connection* connection) : connection_(connection) {}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

// SQLite ends a transaction by itself on some errors, such as a full disk, hence the question
// whether one is still open.
Transaction::~Transaction() {
  // A failed rollback leaves the connection inside the transaction; the pool
  // checks for that before reusing it.
  if (connection_ != nullptr && connection_->in_transaction()) {
    (void)connection_->execute("ROLLBACK");
  }
}

Result<void> Transaction::commit() {
  if (connection_ == nullptr) {
    return fail(SqliteError::kFailed, "the transaction has already ended", SqliteCode{0});
  }
  Result<void> committed = connection_->execute("COMMIT");
  // A failed commit, for example on a busy lock, keeps the connection, so the caller can try again
  // or let the destructor roll back.
  if (!committed) return committed;
  connection_ = nullptr;
  return {};
}

Result<void> Transaction::rollback() {
  if (connection_ == nullptr) {
    return fail(SqliteError::kFailed, "the transaction has already ended", SqliteCode{0});
  }
  // Given up before the ROLLBACK runs, so even a failed one counts as ended here and the
  // destructor does not repeat it.
  Connection* connection = std::exchange(connection_, nullptr);
  return connection->execute("ROLLBACK");
}

}  // namespace pelr::base::sqlite
