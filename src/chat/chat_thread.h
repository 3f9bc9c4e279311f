#pragma once

// A matter's chat thread for display: every stored turn, oldest first, each
// assistant turn (whatever its status) with its citation block cut off its
// text, parsed, and each citation's quote checked against the cited
// document's extracted text as it is at this read. Nothing is cached or
// written, so verdicts follow the documents: a detached document's citations
// turn "not-found", a document extracted since can turn them "verified".
//
// A citation is "verified" ("verified-from-ocr" for OCR text) only when it
// names a document of this matter that has been extracted and every piece of
// its quote occurs in that text; anything else is "not-found". A document of
// another matter counts as not found: the chat never showed it to the model,
// and its viewer lives under that other matter.
//
// User turns come back exactly as stored. Each distinct cited document is
// looked up once per read; a failed lookup leaves it out (its citations
// "not-found") and never fails the read. The thread query or a row that does
// not decode fails the whole read with that error.
//
// Read-only and lock-free; may run while turns are appended. Any thread.

#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "domain/chat/chat_message.h"

namespace pelr::chat {

Result<std::vector<domain::chat::ChatMessage>> get_chat_thread(const base::sqlite::Pool& read_pool,
                                                               const Uuid& matter_id);

}  // namespace pelr::chat
