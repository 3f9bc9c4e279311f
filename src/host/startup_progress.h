#pragma once

// `StartupProgress`: how far the launch's set-up has come, for the few reads
// the page makes first, which may be answered before the set-up ends. The
// set-up reports to it as it goes; a read asks to run once what it reads is
// complete:
//
//   progress.when_ready(kReadsMattersAndDocuments, [](const EarlyHandles& handles) {
//     ... read the matters and documents through handles.read_pool ...
//   });
//
// What is ready, and when:
//   - the handles, once the read pool is open (start-up step 2): the read pool
//     and the key store the application will use;
//   - a group of read tables, once the rebuild has committed it: from then on
//     its rows are the fold of the event log and the rest of the set-up leaves
//     them as they are, except that the orphan sweep removes rows whose
//     matter row is gone (a read that shows such rows must not run early).
// A failed set-up abandons what still waits: those reads never run (their
// callbacks are destroyed), and nothing waits afterwards. Nothing here ever
// reaches the AppState, which does not exist until the set-up has ended.
//
// The launch may make the read model anew once, when it finds the file
// damaged (host/databases.h): it says so (repairing()) before it closes the
// damaged file, and from then on the handles and the groups committed are
// forgotten until the new file is open and its rebuild commits them again.
// A read that failed on the damaged file asks after_repair() for the new
// handles. Once the launch knows it makes nothing anew (settled()), or has
// done so, no further repair comes.
//
// Thread-safe. The set-up's reports come from its own threads (the rebuild
// reports on the projection actor's); a read that is ready runs on the thread
// that made it so, or on the caller's if it already is, outside any lock, so
// it must only hand its work on (to the task pool) and return.

#include <bitset>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "base/concurrency/stop_signal.h"
#include "base/error.h"
#include "base/sqlite/pool.h"
#include "providers/key_store.h"
#include "readmodel/schema.h"
#include "store/sql_event_store.h"

namespace pelr::host {

// The error of an early read that had to wait for more groups and whose
// set-up failed meanwhile; the launch ends with its failure report.
enum class StartupProgressError { kAbandoned };
Error setup_abandoned_error();

// What an early read may use: no actor, no settings, no AppState.
struct EarlyHandles {
  base::sqlite::Pool read_pool;
  std::shared_ptr<providers::KeyStore> key_store;
  // The event log, for what its stream heads tell (no stream is read whole).
  std::shared_ptr<const store::SqlEventStore> event_store;
  // Blocks until every group it names is committed too: true then, false once
  // the set-up is abandoned. For a read that finds it needs more than it asked
  // to wait for; call it from the task the read runs on, never from a
  // readiness callback. Set by the progress the handles are reported to.
  std::function<bool(std::span<const readmodel::TableGroup>)> wait_for;
  // Which read-model file these handles read: 0 for the one opened at
  // launch, 1 for the one a repair made anew. Set by the progress too.
  unsigned generation = 0;
};

class StartupProgress : public std::enable_shared_from_this<StartupProgress> {
 public:
  using Ready = std::function<void(const EarlyHandles&)>;

  // The set-up's reports, in this order; each at most once, but for a
  // repair: repairing(), then opened() and committed() again for the new
  // file. The handles' wait_for is the progress's own (always false when it
  // is not owned by a shared_ptr).
  void opened(EarlyHandles handles);
  void committed(readmodel::TableGroup group);
  // The read model is about to be set aside and made anew: the handles and
  // the groups committed are forgotten; reads asked for from now on, and
  // those still waiting, run once the new file's groups are committed.
  void repairing();
  // No repair is coming (any longer) at this launch.
  void settled();
  // The set-up failed: what waits is dropped, and later asks are dropped too.
  void abandon();

  // Runs `ready` once the handles exist and every group of `reads` is
  // committed: at once when they already are, else when the last of them
  // comes. Never runs it once the set-up has been abandoned.
  void when_ready(std::span<const readmodel::TableGroup> reads, Ready ready);

  // The body of an early read runs between these two (on its dispatcher's
  // task; started before the task is handed on). Damage a body meets counts
  // for the launch's repair only if the launch waits for it: before it
  // decides, the launch waits until the bodies started have finished
  // (wait_for_reads). A body that then waits in after_repair has finished.
  void read_started();
  void read_finished();
  // Blocks until no early read's body is running. Only once every group of
  // the current file is committed, since a body may wait for any of them.
  void wait_for_reads();

  // For a read that failed on `failed` while the file they read had met
  // damage: blocks until the launch knows whether it makes the read model
  // anew, then, when it has done so since those handles were given, until
  // the new file's `reads` are committed, and gives its handles. None when
  // no repair comes after those handles, or the set-up is abandoned. Call
  // it from the task the read runs on, never from a readiness callback.
  std::optional<EarlyHandles> after_repair(std::span<const readmodel::TableGroup> reads,
                                           const EarlyHandles& failed);

 private:
  using Groups = std::bitset<readmodel::kTableGroups.size()>;
  struct Waiting {
    Groups reads;
    Ready ready;
  };

  // The reads that have become ready, taken out of waiting_. Lock held.
  std::vector<Ready> take_ready();

  // Fired once the launch knows whether it repairs: by repairing(),
  // settled() or abandon(), whichever comes first.
  base::StopSignal decided_;
  std::mutex mutex_;  // guards everything below
  std::optional<EarlyHandles> handles_;
  Groups committed_;
  unsigned generation_ = 0;  // of the handles given from now on
  bool abandoned_ = false;
  std::size_t reads_running_ = 0;
  std::condition_variable reads_finished_;  // reads_running_ fell to 0
  std::vector<Waiting> waiting_;
};

}  // namespace pelr::host
