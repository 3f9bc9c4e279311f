/*
 * Records a receipt in three separate atomic writes, so a concurrent reader may see the new count
 * before the new time.
 */
#include "actors/actor_stats.h"

#include <algorithm>
#include <chrono>

namespace pelr::actors {

void note_actor_activity(ActorStats& stats, base::Clock::SteadyTime now) {
  stats.messages_received.fetch_add(1);
  // Clamped before the unsigned cast, which would turn a negative span into a huge number.
  auto elapsed = std::max(now - stats.started_at, base::Clock::Duration::zero());
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  stats.last_activity_ms.store(std::max<std::uint64_t>(static_cast<std::uint64_t>(millis), 1));
  stats.busy.store(true);
}

}  // namespace pelr::actors
