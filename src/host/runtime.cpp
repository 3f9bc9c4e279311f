/*
 * Keeps the pool behind a static pointer, which has no destructor to run at exit.
 */
#include "host/runtime.h"

namespace pelr::host {

base::TaskPool& shared_task_pool() {
  static base::TaskPool* const pool = new base::TaskPool();
  return *pool;
}

}  // namespace pelr::host
