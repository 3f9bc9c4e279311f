#pragma once

// Sending a chat message: checks the text, routes the conversation job to its
// provider and model, stores the user's turn through the command actor, builds
// the whole model input and starts the reply task (chat_reply.h), answering
// with the assistant message id at once; it never waits for the model.
//
// The model input: one system message (the base prompt, the matter's
// governing-law sentence, and the citation instructions when documents are in
// scope), then the thread since its last deletion as alternating user and
// assistant messages, the documents text opening the first user message.
// Failed replies are left out; completed ones go whole, citation blocks
// included.
//
// Failures, in the order they are checked; the first three store nothing:
//   "a chat message cannot be empty"           nothing but White_Space
//   the routing refusal of job_routing.h        no provider or model routed
//   the provider error text                     unknown provider, no key
//   the command actor's error                   the user turn not stored
//   "reading the chat log failed: {}"           user turn stored, no reply
//   the read-model or event store error text    user turn stored, no reply
// No notification is sent and no model called for any of them.
//
// Blocks the calling thread for the routing, the store and the reads; several
// sends, also for one matter, may run at once, each with its own reply.

#include <string>

#include "base/result.h"
#include "base/uuid.h"
#include "host/app_state.h"

namespace pelr::chat {

// Stores the user turn `content` (exactly as given), starts the reply and
// answers with the new assistant message's id.
Result<Uuid> send_chat_message(const host::AppState& state, const Uuid& matter_id,
                               const std::string& content);

}  // namespace pelr::chat
