#pragma once

// `ActorRef<Message>`: the sending side of one actor, the only way to reach it.
//
//   ActorRef<SettingsMessage> settings = spawn_settings_actor(current);
//   Result<DeploymentSettings> now = ask(settings, GetSettings{});
//
// Most requests are a `Request<Payload>`: a payload that names its reply type
// (`Payload::Reply`) and the reply sender; the free ask() wraps a payload so.
// ActorRef::ask() is the general form: it builds the request around a fresh one-shot reply sender,
// queues it in the actor's mailbox and waits for the reply, both without a time limit:
//   - while 32 messages wait in the mailbox the send waits for room;
//   - a closed mailbox (the actor ended or is draining), also one that closes
//     while the send waits, fails with AskError::kActorDead and the request is
//     never handled;
//   - a reply sender dropped unanswered (the handler did not reply, a fault was
//     caught in it, the queue was discarded) fails with AskError::kReplyDropped.
// Every message of the system travels through ask: there is no one-way send.
// An asker that stops waiting does not cancel its request.
//
// Stopping: terminate() ends the actor at its next wait and discards what is
// queued; shutdown() closes the mailbox and lets the actor answer what is
// queued first, then end. Both are permanent and idempotent; a running handler
// is never interrupted. The product fires neither: its actors live as long as
// the process. ended() fires once the run loop has finished and dropped the
// actor's state, so tests and an orderly exit can wait for it.
//
// Copies are cheap and address the same actor; each copy is one sender of the
// mailbox, which closes when the last copy is gone (the actor then answers what
// is queued and ends). Every member may be called from any thread, but never
// ask an actor from inside its own handler: it would wait for itself.

#include <concepts>
#include <memory>
#include <utility>

#include "actors/actor_stats.h"
#include "actors/ask_error.h"
#include "base/concurrency/mailbox.h"
#include "base/concurrency/one_shot.h"
#include "base/concurrency/stop_signal.h"
#include "base/result.h"

namespace pelr::actors {

// The sending end of the reply channel a request carries.
template <class Reply>
using ReplyTo = typename base::OneShot<Reply>::Sender;

// Sends `value` to whoever asked; an asker that stopped waiting is no failure.
template <class Sender, class Value>
void reply(Sender& to, Value&& value) {
  static_cast<void>(to.send(std::forward<Value>(value)));
}

// A payload and the reply sender of its asker.
template <class Payload>
struct Request {
  Payload payload;
  ReplyTo<typename Payload::Reply> reply;
};

template <class Message>
class ActorRef {
 public:
  template <class Reply, class Build>
  requires std::is_invocable_r_v<Message, Build, ReplyTo<Reply>> Result<Reply> ask(Build&& build)
  const {
    if (terminate_.fired() || shutdown_.fired()) {
      return std::unexpected(ask_error(AskError::kActorDead));
    }
    auto [reply_to, reply_from] = base::OneShot<Reply>::open();
    if (!sender_.send(std::forward<Build>(build)(std::move(reply_to)))) {
      return std::unexpected(ask_error(AskError::kActorDead));
    }
    std::optional<Reply> answer = reply_from.receive();
    if (!answer) return std::unexpected(ask_error(AskError::kReplyDropped));
    return std::move(*answer);
  }

  void terminate() const { terminate_.fire(); }
  void shutdown() const { shutdown_.fire(); }

  const base::StopSignal& terminate_signal() const { return terminate_; }
  const base::StopSignal& shutdown_signal() const { return shutdown_; }
  const base::StopSignal& ended() const { return ended_; }
  const ActorStats& stats() const { return *stats_; }

  // Messages waiting for room in the full mailbox right now (diagnostics, tests).
  std::size_t waiting_senders() const { return sender_.waiting_senders(); }

  ActorRef(typename base::Mailbox<Message>::Sender sender, std::shared_ptr<ActorStats> stats,
           base::StopSignal terminate, base::StopSignal shutdown, base::StopSignal ended)
      : sender_(std::move(sender)),
        stats_(std::move(stats)),
        terminate_(std::move(terminate)),
        shutdown_(std::move(shutdown)),
        ended_(std::move(ended)) {}

 private:
  // Mutable: sending changes only the mailbox, which is thread-safe.
  mutable typename base::Mailbox<Message>::Sender sender_;
  std::shared_ptr<ActorStats> stats_;
  // Mutable: firing is thread-safe and shared by every copy.
  mutable base::StopSignal terminate_;
  mutable base::StopSignal shutdown_;
  base::StopSignal ended_;
};

// Asks `actor` with `payload` wrapped in a Request; Message must be
// constructible from that Request (a variant of such requests).
template <class Payload, class Message>
Result<typename Payload::Reply> ask(const ActorRef<Message>& actor, Payload payload) {
  using Reply = typename Payload::Reply;
  return actor.template ask<Reply>([&payload](ReplyTo<Reply> reply_to) {
    return Message(Request<Payload>{std::move(payload), std::move(reply_to)});
  });
}

}  // namespace pelr::actors
