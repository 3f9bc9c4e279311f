#pragma once

// `rebuild_projections`: the read tables thrown away and refilled from the
// event log, at every launch, so that they equal the fold of the log whatever
// they held (above all, rows that a row update failed to write after a durable
// append are put right).
//
// The six groups are rebuilt in the order matters, chat, documents,
// workflows, tabular, drafts, each in one transaction on one connection:
//   1. Make the group's layout current (schema.h), then delete all its rows.
//   2. Replay the streams of its prefix: "matter-", "chat-", "document-",
//      "workflow-", "table-", "draft-" ("scope-" and the settings stream have
//      no read rows). The streams are listed by prefix in the store's order;
//      in every pass but the documents one, a stream id must begin with the
//      prefix exactly, letter case included ("not a matter stream id: {id}",
//      and likewise chat, workflow, table, draft), and the rest must be a UUID
//      (the UUID parser's error otherwise). Each stream is read whole and its
//      events applied in version order by the group's row update (a table's
//      whole stream at once, which writes each cell once: tabular_rows.h).
//   3. Commit.
// The result is the number of events applied across all passes.
//
// The first error of any kind ends the run and is returned unchanged (the SQL
// layer's, the store's listing, reading or decoding error, the row update's).
// The groups before it are rebuilt; the failing group and those after it keep
// the rows they had, never half of them.
//
// One transaction per group writes each page once instead of once when the
// group is emptied and again when it is refilled, and every statement is
// prepared once for the whole run: the rebuild runs at every launch, so its
// cost follows the size of the log. Two more threads read and decode the
// streams of a pass in parcels of a few hundred events (a parcel's streams by
// one query), taking turns, a few parcels ahead of the one writing their
// rows, so memory holds a handful of parcels' events whatever the log's size.
// The automatic checkpoint is held off during the run, so the run leaves the
// whole refill in the write-ahead log for copy_rebuild_into_file to copy into
// the database file once. For the run, the connection's secure deletion
// is FAST (freed pages are not zeroed: the refill writes the same rows over
// them) and its page cache 16 MiB; its own settings are put back after it.
// Nothing is logged.
//
// `committed`, when given, is called with each group right after its commit,
// on the calling thread, before the next group starts: from then on the
// group's rows are those of the log, and the rest of the run leaves them be.
// It must return quickly.
//
// Runs on the calling thread (the projection actor's) while nothing else
// writes the read tables or appends events; a group's rows may be read once
// it is committed.

#include <chrono>
#include <cstdint>
#include <functional>

#include "base/clock.h"
#include "base/result.h"
#include "base/sqlite/pool.h"
#include "readmodel/schema.h"
#include "store/sql_event_store.h"

namespace pelr::readmodel {

using GroupCommitted = std::function<void(TableGroup)>;

Result<std::uint64_t> rebuild_projections(const store::SqlEventStore& store,
                                          const base::sqlite::Pool& pool,
                                          const GroupCommitted& committed = {});

// A connection of its own to the pool's database file, for the two passes
// below on a thread that may outlive what the pool refers to (its clock):
// once opened it needs nothing of the pool. It never waits for another
// connection's lock (the emptying pass relies on that). The SQL layer's
// error, unchanged.
Result<base::sqlite::Connection> open_checkpoint_connection(const base::sqlite::Pool& pool);

// The first pass after a rebuild: copies what it left in the read model's
// write-ahead log into the database file (a passive checkpoint: it waits for
// no reader or writer, and leaves what they hold for the second pass), so that
// no later commit pays for the copy. About as long as the rebuild's writing:
// the projection actor runs it after it has answered the rebuild, so the
// launch does not wait for it. True when the whole log was copied. The SQL
// layer's error, unchanged.
Result<bool> copy_rebuild_into_file(base::sqlite::Connection& db);

// How long the emptying pass pauses between two tries, and how long it goes
// on trying.
inline constexpr std::chrono::milliseconds kEmptyingPause{50};
inline constexpr std::chrono::seconds kEmptyingPatience{5};

// The second pass: empties the log file, which the rebuild has grown by the
// whole read model (a truncating checkpoint). Left at that size, the log
// outlives a process that ends without closing the database, and the next
// launch reads it back and writes its own rebuild after it. A try holds off
// every other writer while it runs, so it never waits while it holds them:
// on `db` from open_checkpoint_connection, a reader of the log or a writer at
// work makes it give up at once, and it tries again after kEmptyingPause, for
// kEmptyingPatience at most (on `clock`). What a try copies is only what was
// written since the first pass. True when the log was emptied; false when it
// stayed in use throughout (it is then emptied at quit, and cut back to
// kJournalSizeLimitBytes once it starts over). The SQL layer's error,
// unchanged.
Result<bool> empty_log_after_rebuild(base::sqlite::Connection& db,
                                     base::Clock& clock = base::real_clock());

}  // namespace pelr::readmodel
