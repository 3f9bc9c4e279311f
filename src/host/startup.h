#pragma once

// The start-up sequence: everything the commands need, ready before the first
// command runs. In this order:
//
//   1. open the event store        fails "failed to open event store: {e}"
//   2. open the read pool          fails "failed to open read pool: {e}"
//      (which prepares the read tables)
//   3. start the projection actor, 4. start the command actor
//   5. ask Rebuild                 INFO "read model rebuilt from the event log at
//                                  launch" events_applied=n (also for 0); a rebuild
//                                  error s fails "could not rebuild the local index
//                                  from the event log: {s}\n\nYour matters and
//                                  conversations are still safe in the event log —
//                                  only the searchable index could not be rebuilt.";
//                                  an unanswered ask e fails "the projection actor did
//                                  not respond to the rebuild request at launch: {e}"
//   6. ask SweepOrphans            never fails start-up: n > 0 is logged at INFO with
//                                  `repaired`, an error at ERROR with `reason`, an
//                                  unanswered ask at ERROR with `error`
//   5-6 again, once, when the read model met damage (its pool's damage note,
//      base/sqlite/damage_note.h) in the rebuild, in the read of the flagged
//      counts' memo after it (the one table a rebuild does not reach), in the
//      sweep or in an early read (waited for once the rebuild has committed
//      every group): the actors are ended, the file set aside and made anew
//      (repair_read_pool, databases.h; failing "failed to open read pool: {e}"),
//      the actors started again on it. A first pass that met the damage before
//      its INFO line logs neither it nor sweeps. A rebuild that fails without
//      such damage fails as above.
//   7. read "settings-deployment"  fails "failed to read the settings stream at
//                                  launch: {e}"
//   8. fold it from the defaults, 9. start the settings actor
//   10. the key store (Secret Service, under `key_service`) and key verifier
//   11. the data folder as given, 12. the notification bus (256),
//   13. the chat memory, 14. AppState
//
// Log lines have the target "pelr_lib". A failure of step 1, 5 or 7 that is
// SQLite's finding that the event database is damaged is also logged at ERROR,
// "the event log's database is damaged; nothing of it was changed or set
// aside" (`file` = its file name, `reason`): the failure texts name no file.
// After the sequence, damage the read model meets is noted for the next launch
// (record_read_model_damage, databases.h).
//
// A failure releases everything built so far before it returns: the actors'
// mailboxes close and they end after what is queued. Nothing else is retried.
//
// The data folder is the one the caller resolved and created, never looked up
// again here: a second lookup that failed would leave the connector registry
// to the working directory.
//
// With a `progress`, the sequence reports to it as it goes (startup_progress.h):
// the read pool and the key store once the pool is open (the key store is made
// then instead of at step 10: it holds nothing but its service name and
// touches the Secret Service only when asked), each group of read tables as
// the rebuild commits it, and the abandonment of what waits when any step
// fails. The steps, their order and their failures stay as above.
//
// Blocks the calling thread until the sequence ends; the actors run on their
// own threads and go on after it.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "base/clock.h"
#include "host/app_state.h"
#include "host/notification.h"
#include "host/startup_progress.h"

namespace pelr::host {

inline constexpr std::string_view kStartupLogTarget = "pelr_lib";

struct StartupConfig {
  std::string event_store_url;
  std::string read_model_url;
  std::filesystem::path data_dir;
  std::string key_service;  // the credential store's service name: the app identifier
  base::Clock* clock = &base::real_clock();
  StartupProgress* progress = nullptr;  // told how far the sequence has come, if given
};

struct Started {
  std::shared_ptr<const AppState> state;
  NotificationReceiver notifications;  // the bus's one receiver, for the event bridge
};

// The started application, or the text the failure report shows.
std::expected<Started, std::string> start_up(const StartupConfig& config);

}  // namespace pelr::host
