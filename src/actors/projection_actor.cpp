#include "actors/projection_actor.h"

#include <utility>

#include "actors/spawn_actor.h"
#include "base/log.h"
#include "readmodel/rebuild.h"

namespace pelr::actors {

namespace {

constexpr std::string_view kProjectionLogTarget = "actors::projection";

}  // namespace

void handle_rebuild_request(ProjectionActorState& state, ProjectionMessage message) {
  Rebuild& rebuild = std::get<Rebuild>(message);
  Result<std::uint64_t> applied =
      readmodel::rebuild_projections(*state.store, state.pool, rebuild.committed);
  if (rebuild.reply) reply(*rebuild.reply, std::move(applied));
  if (Result<void> copied = readmodel::checkpoint_after_rebuild(state.pool); !copied) {
    base::log_warn(kProjectionLogTarget,
                   "could not copy the rebuilt read model into its database file; the next "
                   "checkpoint copies it",
                   {{"reason", copied.error().message()}});
  }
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
