#pragma once

// Attaching the PDF and DOCX files of a matter's trusted folder as documents,
// and detaching a document. Attaching records the file's name (as source path
// and title, extension included), its kind and its listed size; the file is
// neither copied nor read. Detaching ends the document for good: attaching the
// same file again makes a new document with a new id.
//
// The command actor makes each document's id, stamps the time, refuses a
// source path already attached to the matter ("{} is already attached to this
// matter") and a document that is not attached ("document is not attached").
// One file or one detach is one ask; Attach all asks about its files in
// batches, each one durable write. The matter's status plays no part.
//
// Blocking (database, file system, the actor's reply) on the caller's thread;
// any number of calls may run at once, the actor serialises their changes.

#include <string_view>

#include "actors/command_messages.h"
#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "documents/document_commands/attach_outcome.h"

namespace pelr::documents {

// Attaches the file named `source_path` in the matter's folder; returns the
// new document's id. The name must equal a listed name byte for byte (a path
// with a directory part never does). Fails, the first that applies, with the
// errors of find_in_matter_folder (matter_folder.h), "`{}` was not found in the
// trusted folder", "only PDF and DOCX files can be attached", then the
// actor's refusal or ask error.
Result<Uuid> attach_document(const base::sqlite::Pool& read_pool,
                             const actors::CommandActor& commands, const Uuid& matter_id,
                             std::string_view source_path);

// Attaches, one after another in listing order, every PDF and DOCX file of
// the matter's folder whose name is not yet a source path of the matter's
// documents; the other files count as skipped. The files go to the actor in
// batches of consecutive files (AttachDocuments), a batch answered before the
// next is sent, so the attachments and their times keep the listing order. A
// file the actor refuses (or cannot be asked about) is listed as failed, in
// listing order, and the run goes on. Fails only
// with the errors of list_matter_folder or of listing the matter's documents.
Result<AttachAllOutcome> attach_all_documents(const base::sqlite::Pool& read_pool,
                                              const actors::CommandActor& commands,
                                              const Uuid& matter_id);

// Detaches the document; nothing is looked up first. Fails with the actor's
// refusal or ask error.
Result<void> detach_document(const actors::CommandActor& commands, const Uuid& document_id);

}  // namespace pelr::documents
