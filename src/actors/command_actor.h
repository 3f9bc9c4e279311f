#pragma once

// The command actor: every change of the workspace, and every outcome a
// background run records, reaches the event log through it, and it brings the
// read tables up to date before it answers. It handles one request at a time,
// so its requests never interleave, even across their database waits; the
// expected-version check of each append guards only against writers outside it.
//
// Its state is the event store, the read-model pool and the clock whose
// current UTC time it stamps into every event field that records when a
// change happened (opened_on, trusted_at, edited_at, closed_at, reopened_at,
// deleted_at, attached_at, detached_at, extracted_at). It keeps nothing between
// requests: no aggregate cache, no counters.
//
// A request runs in one of three shapes:
//   aggregate  (matters, documents, workflows, tables, drafts, except the ready
//              outcomes) rehydrate the whole stream, decide, reply success with
//              no append when the decision yields no event, else append the
//              batch with no_stream() or exact(last + 1) and apply each stored
//              event to the read tables in order
//   head       (chat turns, chat scopes, cell and section outcomes) find the
//              stream's head, append the one ready event after it (or a table's
//              batch of cell events, in one append) and apply it (the scope has
//              no read table); nothing is folded or decided
//   settings   read and fold "settings-deployment", decide, append, then tell
//              the settings domain actor the change it carried
// The batched document requests (AttachDocuments, RecordExtractions) run the
// aggregate shape for each document up to its decision, then one append to
// all their streams and one row update for all (document_batch.h).
// Whichever step fails first ends the request with its error: nothing was
// written then, except in the multi-step deletion and sweep, whose earlier
// steps stay done. An apply to the read tables that fails after a durable
// append does not fail the request: it is logged at ERROR, target
// "actors::command", with the aggregate's id field (`matter_id`,
// `document_id`, `table_id`, `draft_id` or `workflow_id`) and `error`, once per
// failing event; the next launch's rebuild repairs the rows. Nothing else is
// logged: refusals and store errors are only replied.
//
// No request retries anything, and a caller that stops waiting does not cancel
// its request.

#include <memory>

#include "actors/command_messages.h"
#include "base/clock.h"
#include "base/sqlite/pool.h"
#include "base/utc_time.h"
#include "store/sql_event_store.h"

namespace pelr::actors {

struct CommandActorState {
  std::shared_ptr<const store::SqlEventStore> store;
  base::sqlite::Pool pool;  // the read-model database
  base::Clock* clock;

  UtcTime now() const { return UtcTime::from_system(clock->system_now()); }
};

// The actor's handler: runs the request to its end and sends its one reply.
void handle_command_message(CommandActorState& state, CommandMessage message);

// `clock` must outlive the actor.
CommandActor spawn_command_actor(std::shared_ptr<const store::SqlEventStore> store,
                                 base::sqlite::Pool pool, base::Clock& clock = base::real_clock());

}  // namespace pelr::actors
