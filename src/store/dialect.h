#pragma once

// The two SQL dialects of the store. Statements are written with "?" for
// every bound value; PostgreSQL numbers its placeholders instead.
//
//   dialect_for_url("sqlite://...")      kSqlite
//   dialect_for_url("postgres://...")    kPostgres ("postgres:" or "postgresql:",
//                                        exact case; anything else is kSqlite)
//   rewrite_placeholders(kPostgres, "a = ? AND b = ?")   "a = $1 AND b = $2"
//
// The rewrite counts every "?" wherever it stands (quoted text is not
// recognised: no statement of the store holds a "?" other than its
// placeholders) and starts again at $1 for each statement. kSqlite leaves the
// text unchanged.
//
// Pure; any thread.

#include <string>
#include <string_view>

namespace pelr::store {

enum class SqlDialect { kSqlite, kPostgres };

SqlDialect dialect_for_url(std::string_view url);

std::string rewrite_placeholders(SqlDialect dialect, std::string_view statement);

}  // namespace pelr::store
