#pragma once

#include "base/clock.h"
#include "base/result.h"
#include "base/sqlite/connection.h"

namespace pelr::base::sqlite {

// Empties `db`'s write-ahead log (a truncating checkpoint), trying again
// every `pause` while another connection keeps it in use, until `deadline` on
// `clock`. On a connection that waits for no lock (busy timeout 0), a try
// never holds off writers while it waits for a reader: a log in use makes it
// give up at once, and the pause does the waiting. True when the log was
// emptied; false when it stayed in use until the deadline, nothing of it
// lost; the SQL layer's error otherwise ("interrupted" after interrupt()).
// Blocks the calling thread until about `deadline`.
Result<bool> empty_log_by(Connection& db, Clock& clock, Clock::SteadyTime deadline,
                          Clock::Duration pause);

}  // namespace pelr::base::sqlite
