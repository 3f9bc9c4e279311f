#pragma once

// The projection actor: the actor in which the read-model rebuild runs. At
// every launch start-up asks it once, before anything else touches the read
// tables, to refill every read table from the event log; then it stays idle.
//
//   Rebuild {reply}: runs rebuild_projections (readmodel/rebuild.h) with the
//   actor's store and pool and replies the number of events applied, or the
//   rebuild's error (its message is the text start-up shows). A failed rebuild
//   is a reply, not a failure of the actor: a further Rebuild is handled
//   normally. Without a reply sender the outcome is dropped, a failure
//   included. An asker that has gone is no failure either. `committed`, when
//   given, hears of each group of read tables as the rebuild commits it, on
//   the actor's thread (rebuild.h). After replying to a rebuild that
//   succeeded, the handler starts the copy of the rebuild's write-ahead log
//   into the database file (copy_rebuild_into_file) on a thread of its own
//   at the idle priority, then the emptying of the log
//   (empty_log_after_rebuild) at the usual priority, with a connection of
//   its own opened before the reply, so the launch goes on meanwhile and the
//   window's first screen never waits for them; the next copy, and the end of the actor, wait for that one. A
//   failure of either pass is logged at WARN (target "actors::projection",
//   field `reason`) and changes nothing else: the rows are committed, SQLite's
//   next checkpoint copies them, and quitting empties the log. A log that
//   readers or writers kept in use for as long as the emptying pass tries is
//   no failure.
//
// While the rebuild runs, nothing else writes the read tables: the command
// actor exists but start-up asks it nothing until the rebuild has answered.
// A group already committed may be read meanwhile.

#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "actors/actor_ref.h"
#include "base/clock.h"
#include "base/result.h"
#include "base/sqlite/pool.h"
#include "readmodel/rebuild.h"
#include "store/sql_event_store.h"

namespace pelr::actors {

struct Rebuild {
  std::optional<ReplyTo<Result<std::uint64_t>>> reply;
  readmodel::GroupCommitted committed;
};

using ProjectionMessage = std::variant<Rebuild>;
using ProjectionActor = ActorRef<ProjectionMessage>;

struct ProjectionActorState {
  std::shared_ptr<const store::SqlEventStore> store;
  base::sqlite::Pool pool;  // the read-model database
  // The copy into the database file after the last rebuild and the emptying
  // of the log, on a connection of its own. The next copy, and the end of the
  // state, wait for them.
  std::jthread copy;
};

// The actor's handler.
void handle_rebuild_request(ProjectionActorState& state, ProjectionMessage message);

ProjectionActor spawn_projection_actor(std::shared_ptr<const store::SqlEventStore> store,
                                       base::sqlite::Pool pool,
                                       base::Clock& clock = base::real_clock());

// Asks for a rebuild and waits, without a time limit, for the count of events
// applied; `committed` hears of each group as it is committed. Fails with the
// rebuild's error, or with an AskError (tell them apart with
// Error::in_area<AskError>()).
Result<std::uint64_t> ask_rebuild(const ProjectionActor& projection,
                                  readmodel::GroupCommitted committed = {});

}  // namespace pelr::actors
