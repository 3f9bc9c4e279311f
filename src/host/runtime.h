#pragma once

// The shared task pool on which command bodies and the work they start in the
// background (a chat reply, a table run) run as detached tasks. Made on first
// use and never destroyed: a task still running when the process exits is
// simply ended with it, never waited for.
//
// Any thread.

#include "base/concurrency/task_pool.h"

namespace pelr::host {

base::TaskPool& shared_task_pool();

}  // namespace pelr::host
