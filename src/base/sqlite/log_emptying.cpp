/*
 * Repeats a truncating checkpoint until it succeeds, fails or runs out of time.
 */
#include "base/sqlite/log_emptying.h"

#include <algorithm>

namespace pelr::base::sqlite {

Result<bool> empty_log_by(Connection& db, Clock& clock, Clock::SteadyTime deadline,
                          Clock::Duration pause) {
  for (;;) {
    Result<bool> emptied = db.checkpoint(CheckpointMode::kTruncate);
    if (!emptied || *emptied || clock.steady_now() >= deadline) return emptied;
    // Capped at the deadline, so a long pause still leaves one last try then.
    clock.sleep_until(std::min(clock.steady_now() + pause, deadline));
  }
}

}  // namespace pelr::base::sqlite
