#pragma once

// The SQLite database that a database URL names. The application's URLs are
// "sqlite://" + the file's path + "?mode=rwc".
//
//   sqlite://<path>[?mode=rwc|rw]   also sqlite:<path>
//
// The path is percent-decoded ("%3F" is "?"), so any file name can be named.
// mode=rwc opens the file for reading and writing and creates it when missing;
// mode=rw (the default) only opens an existing file. Other parameters and
// modes, an empty path, a path with a NUL, ":memory:" and every other scheme
// are refused with a kDatabase error that says why. PostgreSQL URLs never come
// here: open_sql_pool (sql_pool.h) hands them to libpq.
//
// Pure; any thread.

#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr::store {

struct SqliteLocation {
  std::string path;
  bool create = false;

  friend bool operator==(const SqliteLocation&, const SqliteLocation&) = default;
};

Result<SqliteLocation> parse_sqlite_url(std::string_view url);

}  // namespace pelr::store
