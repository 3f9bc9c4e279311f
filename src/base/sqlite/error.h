#pragma once

#include "base/error.h"

struct sqlite3;

namespace pelr::base::sqlite {

// The failures of the SQLite layer. An Error of this area carries SQLite's own
// message text and, as payload, the SqliteCode that SQLite returned.
enum class SqliteError {
  kCannotOpen,  // the database file could not be opened or set up
  kBusy,        // another connection held the lock past the busy timeout
  kConstraint,  // a constraint (UNIQUE, NOT NULL, CHECK, ...) refused a change
  kFailed,      // any other failure that SQLite reported
  kTimedOut,    // no pooled connection became free within the acquire time-out
};

// SQLite's extended result code of a failure (for example 2067 for a UNIQUE
// constraint); 0 for failures of this layer itself.
struct SqliteCode {
  int extended;
};

// The error for result code `code` of an operation on `db` (null when there is
// no connection), with the connection's current message.
Error sqlite_error(sqlite3* db, int code);

// True when `error` is SQLite's finding that a file is no database or a
// damaged one: SQLITE_NOTADB (other bytes, a file cut inside its header) or
// SQLITE_CORRUPT with any of its extended codes (pages missing or malformed).
// A file SQLite may not open or write, a full disk, a failing device, a busy
// lock or a refused statement are not: their file may be whole.
bool is_damaged_database(const Error& error);

// The same finding for a result code carried by an error of another area (the
// event store passes SQLite's code on with its own errors).
bool is_damage_code(SqliteCode code);

}  // namespace pelr::base::sqlite
