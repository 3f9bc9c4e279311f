#pragma once

// Starting an actor: one thread that owns the actor's state and takes one
// message at a time from a bounded mailbox, in arrival order.
//
//   ActorRef<SettingsMessage> ref = spawn_actor<SettingsMessage>(
//       "settings", DeploymentSettings{}, settings_actor_message);
//
// `handler(state, message)` runs each message to its end before the next is
// taken; it reports every outcome through the reply sender inside the message
// and returns nothing. The state is touched only by the actor's thread.
//
// The run loop, each time it wakes, tests in this order:
//   1. terminate fired: end now; the queued messages are discarded (their
//      askers get AskError::kReplyDropped);
//   2. shutdown fired (tested only until it is seen): close the mailbox (later
//      and waiting sends fail with kActorDead) and go on with what is queued;
//   3. a message: note it in the ActorStats, run the handler, clear busy;
//   4. the mailbox ended (closed and empty, for instance every ActorRef gone):
//      fire terminate and end.
// On ending, the mailbox is closed and its queue discarded first, then the
// state is destroyed, then ended() fires. A slot of the mailbox is freed when
// a message is taken, not when its handler finishes, so a busy actor still
// queues 32 more without making anyone wait.
//
// No exception leaves the thread: one that escapes the handler is logged at
// ERROR (target "actors", fields `actor` and `error`), the message and its
// reply sender are dropped, so that asker gets kReplyDropped, and the actor
// goes on with the next message. An actor that ended on a fault would leave
// the process without it for the rest of the session, every later ask failing.
//
// The thread is detached: nothing joins it, and the product's actors run until
// the process exits. Call from any thread.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "actors/actor_ref.h"
#include "actors/actor_stats.h"
#include "base/clock.h"
#include "base/concurrency/mailbox.h"
#include "base/concurrency/stop_signal.h"

namespace pelr::actors {

inline constexpr std::size_t kMailboxCapacity = 32;

namespace detail {

// Starts `body` on a new detached thread named `name` (cut to 15 bytes).
void start_actor_thread(const std::string& name, std::move_only_function<void()> body);

// The ERROR record of an exception that escaped `actor`'s handler.
void log_handler_fault(const std::string& actor, const char* what);

template <class Message, class State, class Handler>
void actor_run_loop(const std::string& name, State& state, Handler& handler,
                    typename base::Mailbox<Message>::Receiver& mailbox, base::StopSignal& terminate,
                    const base::StopSignal& shutdown, ActorStats& stats, base::Clock& clock) {
  bool draining = false;
  for (;;) {
    base::Receipt<Message> receipt =
        mailbox.receive_unless({&terminate, draining ? nullptr : &shutdown});
    if (terminate.fired()) return;
    if (receipt.status == base::ReceiveStatus::kStopped) {
      mailbox.close();
      draining = true;
      continue;
    }
    if (receipt.status == base::ReceiveStatus::kEnded) {
      terminate.fire();
      return;
    }
    note_actor_activity(stats, clock.steady_now());
    try {
      handler(state, std::move(*receipt.value));
    } catch (const std::exception& fault) {
      log_handler_fault(name, fault.what());
    } catch (...) {
      log_handler_fault(name, "an exception that is not a std::exception");
    }
    stats.busy.store(false);
  }
}

}  // namespace detail

// `handler` is callable as void(State&, Message) and must be safe to move to
// another thread with the state. `clock` gives the steady times of the stats
// and must outlive the actor.
template <class Message, class State, class Handler>
ActorRef<Message> spawn_actor(std::string name, State state, Handler handler,
                              base::Clock& clock = base::real_clock()) {
  auto [sender, receiver] = base::Mailbox<Message>::open(kMailboxCapacity);
  base::StopSignal terminate;
  base::StopSignal shutdown;
  base::StopSignal ended;
  auto stats = std::make_shared<ActorStats>(clock.steady_now());
  ActorRef<Message> ref(std::move(sender), stats, terminate, shutdown, ended);

  detail::start_actor_thread(
      name,
      [name, state = std::make_unique<State>(std::move(state)), handler = std::move(handler),
       mailbox = std::make_unique<typename base::Mailbox<Message>::Receiver>(std::move(receiver)),
       terminate, shutdown, ended, stats, &clock]() mutable {
        detail::actor_run_loop<Message>(name, *state, handler, *mailbox, terminate, shutdown,
                                        *stats, clock);
        mailbox.reset();
        state.reset();
        ended.fire();
      });
  return ref;
}

}  // namespace pelr::actors
