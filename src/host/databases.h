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
// set aside" (`reason`) is logged and SQLite's failure returned. The same is
// done first, before the file is looked at, when the last session noted
// damage in this very file (damage_record.h; `reason` = the note's text); the
// note is removed once the file is aside. The event database is never moved,
// whatever its state.
//
// Most damage shows only later, when a statement reaches the damaged page
// (base/sqlite/damage_note.h: the pool's note hears of it):
//   repair_read_pool            the launch's way, when the pool's note has
//                               heard of damage before the launch is over:
//                               the pool is closed (it waits for the
//                               connections borrowed from it; no actor may
//                               hold it any longer), the file set aside with
//                               the WARN line above (`reason` = the note's
//                               first text), and a new one opened and
//                               prepared, as above
//   record_read_model_damage    after the launch: the first damage the pool
//                               meets is logged at WARN, "the read-model
//                               database is damaged; it is set aside and
//                               rebuilt from the event log at the next
//                               launch" (`reason`), and noted for the next
//                               launch; a note that cannot be written is
//                               logged at ERROR, "the read model's damage
//                               could not be noted" (`reason`). The command
//                               that met it fails with its own text.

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

Result<base::sqlite::Pool> repair_read_pool(const base::sqlite::Pool& damaged, std::string_view url,
                                            base::Clock& clock = base::real_clock());

void record_read_model_damage(const base::sqlite::Pool& pool, std::string_view url);

}  // namespace pelr::host
