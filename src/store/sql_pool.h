#pragma once

// The connection pool behind a store, chosen by the database URL's scheme:
//
//   "postgres:" or "postgresql:"  PostgreSQL through libpq; the URL is handed
//                                 to libpq unchanged (host, port, user,
//                                 database, sslmode and the rest come from it)
//   anything else                 SQLite, on the file that database_url.h reads
//                                 from the URL; it commits durably (WAL,
//                                 synchronous=FULL) and its file is readable
//                                 by its owner only
//
// Both pools keep the same limits: at most 10 connections, opened on demand,
// 30 s to wait for one, idle ones closed after 10 minutes, each retired after
// 30 minutes, each tested before it is handed out, waiters served in arrival
// order. One connection is opened at once, so a database that cannot be
// reached fails here with the database layer's own error.
//
// `clock` measures the pool's time limits. Call from any thread.

#include <memory>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"
#include "store/sql_connection.h"

namespace pelr::store {

Result<std::unique_ptr<SqlPool>> open_sql_pool(std::string_view url, base::Clock& clock);

// The two halves of open_sql_pool, one per database.
Result<std::unique_ptr<SqlPool>> open_sqlite_pool(std::string_view url, base::Clock& clock);
Result<std::unique_ptr<SqlPool>> open_postgres_pool(std::string_view url, base::Clock& clock);

}  // namespace pelr::store
