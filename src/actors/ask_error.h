#pragma once

// The two ways an ask of an actor can fail, whatever the actor and the
// request. Request sites pass the message on unchanged: an IPC command returns
// it as its error, start-up puts it inside its own messages.
//
//   kActorDead     "actor is dead — cannot send message": the mailbox is closed
//                  (the actor ended or is draining), so the request was never
//                  queued, or it was refused while it waited for room
//   kReplyDropped  "actor dropped reply sender without responding": the request
//                  was queued but no reply came (the handler did not answer, a
//                  fault was caught in it, or the queue was discarded)
//
// The dash is U+2014. Pure; any thread.

#include "base/error.h"

namespace pelr::actors {

enum class AskError { kActorDead, kReplyDropped };

Error ask_error(AskError kind);

}  // namespace pelr::actors
