#pragma once

// The read query of a matter's chat thread, on the read-model pool:
// "SELECT * FROM chat_messages WHERE matter_id = ? ORDER BY seq ASC", every
// turn of the current thread in the order it was appended, each decoded by
// decode_chat_message_row (decoding.h). Empty for a matter without turns. The
// first bad row fails the whole thread with its error, unchanged.
// Thread-safe: each call takes a pooled connection of its own.

#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "domain/chat/chat_message.h"

namespace pelr::readmodel {

Result<std::vector<domain::chat::ChatMessage>> list_chat_messages(const base::sqlite::Pool& pool,
                                                                  const Uuid& matter_id);

}  // namespace pelr::readmodel
