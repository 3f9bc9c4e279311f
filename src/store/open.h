#pragma once

// Opening the event store. The application opens one store at start-up,
// before any actor runs:
//
//   open_event_store("sqlite://" + path + "?mode=rwc", "pellarion", 512)
//
// In this order: the name is checked (store_name.h; kInvalidStoreName, and
// nothing is connected); the pool is opened on the URL (sql_pool.h: SQLite, or
// PostgreSQL for "postgres:" and "postgresql:" URLs) with
// at most 10 connections, opened on demand, 30 s to wait for one, idle ones
// closed after 10 minutes, each retired after 30 minutes, each tested before it
// is handed out, waiters served in arrival order; one connection is opened at
// once, so a database that cannot be opened or created fails here (kDatabase);
// the two broadcast channels are made with `broadcast_capacity`; the dialect is
// chosen from the URL; the schema is created in one transaction (schema.h;
// kDatabase, the pool released). A SQLite event database commits durably
// (WAL, synchronous=FULL), and its file is readable by its owner only.
//
// `clock` gives the times the store writes and the pool's time limits.
// Call from any thread.

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"
#include "store/sql_event_store.h"

namespace pelr::store {

inline constexpr std::size_t kBroadcastCapacity = 512;

Result<std::shared_ptr<SqlEventStore>> open_event_store(std::string_view url,
                                                        std::string_view store_name,
                                                        std::size_t broadcast_capacity,
                                                        base::Clock& clock = base::real_clock());

}  // namespace pelr::store
