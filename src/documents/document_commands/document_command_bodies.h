#pragma once

// The IPC faces of the document commands: each body reads its arguments in
// the listed order (the first argument error is its answer and nothing runs),
// borrows the AppState for the call, and answers with the JSON text of its
// value or with an error whose message the page shows unchanged.
//
//   attach_document       matterId, sourcePath  -> the new document's id
//   attach_all_documents  matterId              -> AttachAllOutcome
//   detach_document       documentId            -> null
//   extract_document      documentId            -> null (the outcome is read back
//                                                  with get_document)
//   ocr_document          documentId            -> null (a scan's transcription,
//                                                  read back the same way)
//   list_documents        matterId              -> [Document]
//   get_document          documentId            -> Document
//   read_document_bytes   documentId            -> the file's bytes, an array of
//                                                  numbers (a bytes command:
//                                                  its body returns them as
//                                                  they are)
//
// The work and its errors are those of attach.h, extract_command.h,
// ocr/ocr_command.h and document_queries.h; extraction parses on the shared
// task pool.
//
// Bodies run on worker threads, several at once, and block; the list is
// immutable.

#include <span>

#include "host/command_answer.h"

namespace pelr::documents {

// The bodies under their command names, for the dispatcher's table: the
// seven that answer JSON, and read_document_bytes.
std::span<const host::NamedCommand> document_command_bodies();
std::span<const host::NamedBytesCommand> document_bytes_bodies();

}  // namespace pelr::documents
