/*
 * Starts the detached thread that an actor's run loop lives on, and logs the faults its handler
 * lets escape.
 */
#include "actors/spawn_actor.h"

#include <pthread.h>

#include <thread>

#include "base/log.h"

namespace pelr::actors::detail {

void start_actor_thread(const std::string& name, std::move_only_function<void()> body) {
  // The name is copied and the body moved in, because the detached thread can outlive the caller's
  // arguments.
  std::thread thread([name, body = std::move(body)]() mutable {
    // Best effort: a name only helps debuggers and `top -H`.
    static_cast<void>(pthread_setname_np(pthread_self(), name.substr(0, 15).c_str()));
    body();
  });
  thread.detach();
}

void log_handler_fault(const std::string& actor, const char* what) {
  base::log_error(base::kLogTargetActors,
                  "an actor handler failed; its request is dropped and the actor goes on",
                  {{"actor", actor}, {"error", what}});
}

}  // namespace pelr::actors::detail
