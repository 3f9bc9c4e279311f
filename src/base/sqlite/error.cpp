#include "base/sqlite/error.h"

#include <sqlite3.h>

namespace pelr::base::sqlite {

Error sqlite_error(sqlite3* db, int code) {
  std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  SqliteError kind = SqliteError::kFailed;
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

}  // namespace pelr::base::sqlite
