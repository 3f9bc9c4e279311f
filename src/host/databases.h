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
