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

// The copy runs on a thread of its own at the idle priority: it is upkeep,
// and at a launch the window is drawing its first screen at that moment and
// must not wait for a processor behind it. Where the idle priority is refused
// the copy runs at the usual one.
std::jthread copy_into_file_when_idle(base::sqlite::Pool pool) {
  return std::jthread([pool = std::move(pool)] {
    pthread_setname_np(pthread_self(), "checkpoint");
    const sched_param none{};
    static_cast<void>(pthread_setschedparam(pthread_self(), SCHED_IDLE, &none));
    if (Result<void> copied = readmodel::checkpoint_after_rebuild(pool); !copied) {
      base::log_warn(kProjectionLogTarget,
                     "could not copy the rebuilt read model into its database file; the next "
                     "checkpoint copies it",
                     {{"reason", copied.error().message()}});
    }
  });
}

}  // namespace

void handle_rebuild_request(ProjectionActorState& state, ProjectionMessage message) {
  Rebuild& rebuild = std::get<Rebuild>(message);
  Result<std::uint64_t> applied =
      readmodel::rebuild_projections(*state.store, state.pool, rebuild.committed);
  if (rebuild.reply) reply(*rebuild.reply, std::move(applied));
  state.copy = copy_into_file_when_idle(state.pool);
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
