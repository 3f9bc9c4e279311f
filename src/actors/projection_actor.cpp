#include "actors/projection_actor.h"

#include <pthread.h>
#include <sched.h>

#include <thread>
#include <utility>

#include "actors/spawn_actor.h"
#include "base/log.h"
#include "readmodel/rebuild.h"

namespace pelr::actors {

namespace {

constexpr std::string_view kProjectionLogTarget = "actors::projection";

void log_copy_failure(const Error& error) {
  base::log_warn(kProjectionLogTarget,
                 "could not copy the rebuilt read model into its database file; the next "
                 "checkpoint copies it",
                 {{"reason", error.message()}});
}

void log_emptying_failure(const Error& error) {
  base::log_warn(kProjectionLogTarget,
                 "could not empty the read model's write-ahead log after the rebuild; quitting "
                 "empties it",
                 {{"reason", error.message()}});
}

// The copy runs at the idle priority: it is upkeep, and at a launch the
// window is drawing its first screen at that moment and must not wait for a
// processor behind it. Where the idle priority is refused the copy runs at
// the usual one. The emptying pass after it runs at the usual priority: each
// of its tries holds off every writer while it runs, and a thread at the idle
// priority could be kept off the processor with them waiting. A thread cannot raise
// its own priority again, so the copy has a thread of its own. The
// connection is the copy's own, opened before the reply, so it may run on
// after whoever asked for the rebuild has gone, and its tries are paced by the
// process's own clock, which outlives it too.
std::jthread copy_into_file_when_idle(base::sqlite::Connection db) {
  return std::jthread([db = std::move(db)]() mutable {
    pthread_setname_np(pthread_self(), "checkpoint");
    bool copied = false;
    std::thread([&db, &copied] {
      pthread_setname_np(pthread_self(), "checkpoint-idle");
      const sched_param none{};
      static_cast<void>(pthread_setschedparam(pthread_self(), SCHED_IDLE, &none));
      Result<bool> copy = readmodel::copy_rebuild_into_file(db);
      if (!copy) log_copy_failure(copy.error());
      copied = copy.has_value();
    }).join();
    if (!copied) return;
    if (Result<bool> emptied = readmodel::empty_log_after_rebuild(db); !emptied) {
      log_emptying_failure(emptied.error());
    }
  });
}

}  // namespace

void handle_rebuild_request(ProjectionActorState& state, ProjectionMessage message) {
  Rebuild& rebuild = std::get<Rebuild>(message);
  Result<std::uint64_t> applied =
      readmodel::rebuild_projections(*state.store, state.pool, rebuild.committed);
  // A failed rebuild ends the launch, or has its file set aside: nothing of
  // it is worth copying, and a connection of its own would hold the file.
  if (!applied) {
    if (rebuild.reply) reply(*rebuild.reply, std::move(applied));
    return;
  }
  Result<base::sqlite::Connection> own = readmodel::open_checkpoint_connection(state.pool);
  if (rebuild.reply) reply(*rebuild.reply, std::move(applied));
  if (!own) {
    log_copy_failure(own.error());
    return;
  }
  state.copy = copy_into_file_when_idle(std::move(*own));
}

ProjectionActor spawn_projection_actor(std::shared_ptr<const store::SqlEventStore> store,
                                       base::sqlite::Pool pool, base::Clock& clock) {
  return spawn_actor<ProjectionMessage>("projection",
                                        ProjectionActorState{std::move(store), std::move(pool)},
                                        handle_rebuild_request, clock);
}

Result<std::uint64_t> ask_rebuild(const ProjectionActor& projection,
                                  readmodel::GroupCommitted committed) {
  using Reply = Result<std::uint64_t>;
  Result<Reply> answer = projection.ask<Reply>([&](ReplyTo<Reply> reply_to) {
    return ProjectionMessage(Rebuild{std::move(reply_to), std::move(committed)});
  });
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(*answer);
}

}  // namespace pelr::actors
