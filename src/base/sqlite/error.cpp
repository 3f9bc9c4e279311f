/*
 * Turns SQLite result codes into this layer's errors and picks out the codes that mean a damaged
 * file.
 */
#include "base/sqlite/error.h"

#include <sqlite3.h>

namespace pelr::base::sqlite {

Error sqlite_error(sqlite3* db, int code) {
  std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  SqliteError kind = SqliteError::kFailed;
  // The low byte of an extended code is its primary code: 2067 & 0xff is 19, SQLITE_CONSTRAINT, so
  // a UNIQUE failure gets the same kind as other constraints.
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      kind = SqliteError::kBusy;
      break;
    case SQLITE_CONSTRAINT:
      kind = SqliteError::kConstraint;
      break;
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_PERM:
      kind = SqliteError::kCannotOpen;
      break;
    default:
      break;
  }
  return Error(kind, std::move(message), SqliteCode{code});
}

bool is_damaged_database(const Error& error) {
  const SqliteCode* code = error.payload<SqliteCode>();
  return code != nullptr && error.in_area<SqliteError>() && is_damage_code(*code);
}

bool is_damage_code(SqliteCode code) {
  const int primary = code.extended & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace pelr::base::sqlite
