#pragma once

// The errors of the document commands that are their own, with the texts the
// lawyer reads:
//
//   kDocumentNotFound  "document not found: {}" with the hyphenated id: no
//                      read row (never attached, or detached)
//   kNoTrustedFolder   "this matter has no trusted folder yet" (attaching)
//   kNotInFolder       "`{}` was not found in the trusted folder" with the
//                      name exactly as asked for (attaching)
//   kNotAttachable     "only PDF and DOCX files can be attached"
//   kFileGone          "the file is no longer in the folder": every problem
//                      of the matter's folder or of the file when a document
//                      is read (no folder, the folder or file cannot be
//                      opened or read); the folder's own texts are not shown
//   kTooLarge          "too large to process ({} MB); the limit is {} MB":
//                      a document's bytes asked for whole when the file is
//                      over 64 MiB, told by its size before it is read
//
// Everything else these commands return is another layer's error passed on
// unchanged: the read queries, the trusted folder (when attaching), the
// matter lookup ("matter not found: {}") and the command actor.
// Pure; any thread.

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/uuid.h"

namespace pelr::documents {

enum class DocumentCommandError {
  kDocumentNotFound,
  kNoTrustedFolder,
  kNotInFolder,
  kNotAttachable,
  kFileGone,
  kTooLarge,
};

Error document_not_found(const Uuid& document_id);
Error no_trusted_folder();
Error not_in_folder(std::string_view source_path);
Error not_attachable();
Error file_gone();
Error too_large(std::uint64_t size);

}  // namespace pelr::documents
