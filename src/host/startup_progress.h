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
// Thread-safe. The set-up's reports come from its own threads (the rebuild
// reports on the projection actor's); a read that is ready runs on the thread
// that made it so, or on the caller's if it already is, outside any lock, so
// it must only hand its work on (to the task pool) and return.

#include <bitset>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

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
};

class StartupProgress : public std::enable_shared_from_this<StartupProgress> {
 public:
  using Ready = std::function<void(const EarlyHandles&)>;

  // The set-up's reports, in this order; each at most once. The handles'
  // wait_for is the progress's own (always false when it is not owned by a
  // shared_ptr).
  void opened(EarlyHandles handles);
  void committed(readmodel::TableGroup group);
  // The set-up failed: what waits is dropped, and later asks are dropped too.
  void abandon();

  // Runs `ready` once the handles exist and every group of `reads` is
  // committed: at once when they already are, else when the last of them
  // comes. Never runs it once the set-up has been abandoned.
  void when_ready(std::span<const readmodel::TableGroup> reads, Ready ready);

 private:
  using Groups = std::bitset<readmodel::kTableGroups.size()>;
  struct Waiting {
    Groups reads;
    Ready ready;
  };

  // The reads that have become ready, taken out of waiting_. Lock held.
  std::vector<Ready> take_ready();

  std::mutex mutex_;  // guards everything below
  std::optional<EarlyHandles> handles_;
  Groups committed_;
  bool abandoned_ = false;
  std::vector<Waiting> waiting_;
};

}  // namespace pelr::host
