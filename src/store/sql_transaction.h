#pragma once

#include "base/result.h"
#include "store/dialect.h"
#include "store/sql_connection.h"

namespace pelr::store {

// A transaction on one connection that is rolled back unless commit()
// succeeds: an early return between begin() and commit() leaves nothing
// behind.
//
// `for_append` asks for a transaction that holds the write lock from its start
// where the database has one (SQLite's BEGIN IMMEDIATE); PostgreSQL locks per
// row and per stream instead (append.cpp). On PostgreSQL every transaction is
// READ COMMITTED whatever the server's default, so that each statement sees
// what was committed before it began: an append reads the stream's head after
// it holds the stream's lock, and must see the append that held it before.
//
// The guard must not outlive its connection; use it on the connection's
// thread.
class SqlTransaction {
 public:
  static Result<SqlTransaction> begin(SqlConnection& connection, SqlDialect dialect,
                                      bool for_append = false);

  SqlTransaction(SqlTransaction&& other) noexcept;
  SqlTransaction& operator=(SqlTransaction&&) = delete;
  ~SqlTransaction();

  // On failure the transaction stays open and the destructor rolls it back.
  Result<void> commit();

 private:
  explicit SqlTransaction(SqlConnection* connection) : connection_(connection) {}
  SqlConnection* connection_;  // null once committed
};

}  // namespace pelr::store
