#pragma once

// A matter's chat scope: which of its documents the chat gives the model.
//
// The scope lives only in the event log, stream "scope-" + matter id; its
// last event's list is the stored scope, kept exactly as the user set it
// (order, repeats, ids that are no documents of the matter). Until a scope is
// stored the default applies: the matter's documents whose extraction outcome
// is text, in list order (attached first, first). A stored empty list is a
// scope of its own, with no documents.
//
// Reads take no lock and may run while the command actor appends; they see
// the stream as of the read. Any thread.

#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "base/uuid.h"
#include "readmodel/records.h"
#include "store/sql_event_store.h"

namespace pelr::chat {

// The stored scope: none when the stream holds no event (or does not exist),
// else a copy of the last event's ids. A read failure is the store's error,
// unchanged. Reads the whole stream on every call.
Result<std::optional<std::vector<Uuid>>> effective_chat_scope(const store::SqlEventStore& store,
                                                              const Uuid& matter_id);

// The ids of the default scope of `documents` (the matter's list): those
// whose outcome is text, in list order.
std::vector<Uuid> default_scope_ids(std::span<const readmodel::Document> documents);

// The documents a message is sent with: without a stored scope the default;
// with one, every listed document whose id the scope holds, in list order
// (the scope's own order and repeats do not matter; ids of documents not in
// the list select nothing).
std::vector<readmodel::Document> documents_in_scope(std::vector<readmodel::Document> documents,
                                                    const std::optional<std::vector<Uuid>>& scope);

}  // namespace pelr::chat
