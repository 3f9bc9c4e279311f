/*
 * Picks the SQL dialect from a URL's scheme and rewrites "?" placeholders into PostgreSQL's
 * numbered form in a single pass.
 */
#include "store/dialect.h"

namespace pelr::store {

SqlDialect dialect_for_url(std::string_view url) {
  return url.starts_with("postgres:") || url.starts_with("postgresql:") ? SqlDialect::kPostgres
                                                                        : SqlDialect::kSqlite;
}

std::string rewrite_placeholders(SqlDialect dialect, std::string_view statement) {
  if (dialect == SqlDialect::kSqlite) return std::string(statement);
  std::string out;
  // The spare 16 bytes make room for the added digits; a longer result just makes the string grow.
  out.reserve(statement.size() + 16);
  int count = 0;
  for (char c : statement) {
    if (c == '?') {
      out += '$';
      out += std::to_string(++count);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace pelr::store
