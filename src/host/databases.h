#pragma once

// Opening the two databases at start-up, the event database first.
//
//   open_app_event_store  the event store named "pellarion" (store/open.h: its
//                         tables pellarion_streams and pellarion_events, two
//                         broadcast channels of 512 that nothing subscribes to)
//   open_read_pool        the read-model pool (readmodel/database.h) with every
//                         read table prepared: created when missing, and a
//                         group whose probe fails dropped and created again
//                         (readmodel/schema.h)
//
// Both take a database URL ("sqlite://" + path + "?mode=rwc") and fail with
// the failing layer's message: a URL that names no SQLite file, a file that
// cannot be opened or created, or a create or drop statement that fails
// (the pool is released then). Each SQLite file opened is noted for the
// emptying of its log at the end of the process (database_logs.h). Any thread.
//
// The read model alone is derived, so a read-model file that SQLite finds is
// no database or a damaged one (base::sqlite::is_damaged_database: looking at
// the file alone first, base/sqlite/file_check.h, then opening or preparing
// it) does not fail: with its journals it is set aside in its folder
// (damaged_database.h), the WARN line "the read-model database
// is damaged or not a database; it was set aside and a new one is rebuilt
// from the event log" (target "pelr_lib", `set_aside` = the new file name,
// `reason` = SQLite's text) is logged, and a new file is opened and prepared
// in its place; the launch's rebuild then refills it. When the file cannot
// be set aside, the ERROR line "the damaged read-model database could not be
// set aside" (`reason`) is logged and SQLite's failure returned. The event
// database is never moved, whatever its state.

#include <memory>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"
#include "base/sqlite/pool.h"
#include "store/sql_event_store.h"

namespace pelr::host {

inline constexpr std::string_view kEventStoreName = "pellarion";

Result<std::shared_ptr<store::SqlEventStore>> open_app_event_store(
    std::string_view url, base::Clock& clock = base::real_clock());

Result<base::sqlite::Pool> open_read_pool(std::string_view url,
                                          base::Clock& clock = base::real_clock());

}  // namespace pelr::host
