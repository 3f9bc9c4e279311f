#pragma once

// Setting a damaged read-model database aside. Every row of the read model is
// derived from the event log, so a file that SQLite cannot read as a database
// (its bytes overwritten, the file cut short, its pages damaged) need not stop
// the launch: the file is moved out of the way and a new one is made and
// refilled. The old file is kept, never deleted, for whoever wants to see what
// happened to it.
//
//   database file    <name>.damaged-<UTC time, ISO 8601 basic>
//                    pellarion.sqlite3.damaged-20250301T091500Z
//   its journals     the same name + "-wal" and + "-shm", as SQLite names them,
//                    so the three can be opened together again
//
// When any of the three names is taken (a file set aside earlier in the same
// second), "-2", "-3", ... is added to the name first: no file is ever
// replaced. Only for a database that no connection has open (at launch, before
// the read pool exists). Blocking; any thread.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/utc_time.h"

namespace pelr::host {

enum class SetAsideError {
  kCannotMove,  // "could not set {name} aside: {the system's text}"
};

// The set-aside name of the database file `file_name` at `now`: the first
// form above, with "-{n}" added when `n` is 2 or more.
std::string set_aside_name(std::string_view file_name, UtcTime now, int n = 1);

// Moves `database` and whichever of its "-wal" and "-shm" files exist to their
// set-aside names at `now`, in the same folder, the database file first. Gives
// the database file's new path. A move that fails ends it with kCannotMove:
// the files moved before it stay moved, the others stay where they were.
Result<std::filesystem::path> set_aside_database(const std::filesystem::path& database,
                                                 UtcTime now);

}  // namespace pelr::host
