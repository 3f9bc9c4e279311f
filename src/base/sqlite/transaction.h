#pragma once

#include "base/result.h"
#include "base/sqlite/connection.h"

namespace pelr::base::sqlite {

enum class TransactionMode {
  kDeferred,   // BEGIN: locks are taken by the first read or write
  kImmediate,  // BEGIN IMMEDIATE: the write lock is taken at once, so what is read
               // inside cannot change before the commit
};

// A transaction on one connection that is rolled back unless commit() succeeds:
// an early return or an exception between begin() and commit() leaves nothing
// behind. The guard must not outlive its connection; it is used on the thread
// that uses the connection.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& connection,
                                   TransactionMode mode = TransactionMode::kDeferred);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  // Commits. On failure the transaction stays open and the destructor rolls it
  // back; calling commit() again is allowed.
  Result<void> commit();

  // Rolls back now instead of at destruction.
  Result<void> rollback();

 private:
  explicit Transaction(Connection* connection);
  Connection* connection_;  // null once committed or rolled back
};

}  // namespace pelr::base::sqlite
