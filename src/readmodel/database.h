#pragma once

// Opening the read-model database (`pellarion.sqlite3`): a pool of up to ten
// connections in WAL mode, the file readable by its owner only. Its commits
// use synchronous=NORMAL: a power cut may lose the last row updates, never
// corrupt the file, and the rebuild at the next launch refills every table
// from the durable event log anyway. The pool's other limits are the shared
// defaults (30 s to get a connection, idle ones closed after 10 minutes, each
// retired after 30).
//
// Opening connects once, so a file that cannot be opened or created fails
// here with the SQL layer's error. The tables are not touched: start-up calls
// prepare_read_tables (schema.h) next. Call from any thread.

#include <string>

#include "base/clock.h"
#include "base/result.h"
#include "base/sqlite/pool.h"

namespace pelr::readmodel {

Result<base::sqlite::Pool> open_read_model_pool(std::string path,
                                                base::Clock& clock = base::real_clock());

}  // namespace pelr::readmodel
