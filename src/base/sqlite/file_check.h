#pragma once

#include <string>

#include "base/result.h"

namespace pelr::base::sqlite {

// Whether SQLite reads the file at `path` as a database, judged by that file
// alone and without changing anything of it: the file is opened read-only and
// immutable (no lock taken, no journal read, made or removed) and its schema
// is read. Fails with SQLite's error: is_damaged_database (error.h) tells a
// file that is no database or a damaged one from one that could not be opened
// (missing, not readable).
//
// For a look before a file is opened for use: a connection that meets a
// damaged file may fold its write-ahead log into it, or remove the log, as it
// closes. Blocking; any thread.
Result<void> check_database_file(const std::string& path);

}  // namespace pelr::base::sqlite
