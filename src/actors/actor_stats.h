#pragma once

// `ActorStats`: what an actor's run loop records about its work, shared with
// every ActorRef of the actor. Nothing in the product reads them; they are
// there for diagnostics and tests.
//
//   started_at         the steady-clock instant of spawn_actor
//   messages_received  messages taken out of the mailbox so far
//   last_activity_ms   milliseconds from started_at to the latest receipt, 0
//                      before the first; a receipt within the first
//                      millisecond is stored as 1, so 0 always means "never"
//   busy               true from a receipt until its handler has returned
//
// The run loop writes the counters; any thread may read them.

#include <atomic>
#include <cstdint>

#include "base/clock.h"

namespace pelr::actors {

struct ActorStats {
  explicit ActorStats(base::Clock::SteadyTime started) : started_at(started) {}

  const base::Clock::SteadyTime started_at;
  std::atomic<std::uint64_t> messages_received{0};
  std::atomic<std::uint64_t> last_activity_ms{0};
  std::atomic<bool> busy{false};
};

// Records one receipt at steady time `now`: counts it, stores the elapsed
// whole milliseconds since started_at (0 if `now` reads earlier; stored as 1
// instead of 0) and sets busy.
void note_actor_activity(ActorStats& stats, base::Clock::SteadyTime now);

}  // namespace pelr::actors
