/*
 * Builds the document commands' own errors, each pairing a code that callers can test with the
 * text shown to the user, so the wording is kept in one place.
 */
#include "documents/document_commands/document_command_errors.h"

#include <fmt/format.h>

#include "base/input_excerpt.h"
#include "documents/extract.h"

namespace pelr::documents {

// The id is passed along as well as formatted into the text.
Error document_not_found(const Uuid& document_id) {
  return Error(DocumentCommandError::kDocumentNotFound,
               fmt::format("document not found: {}", document_id.to_string()), document_id);
}

Error no_trusted_folder() {
  return Error(DocumentCommandError::kNoTrustedFolder, "this matter has no trusted folder yet");
}

Error not_in_folder(std::string_view source_path) {
  return Error(
      DocumentCommandError::kNotInFolder,
      fmt::format("`{}` was not found in the trusted folder", base::input_excerpt(source_path)));
}

Error not_attachable() {
  return Error(DocumentCommandError::kNotAttachable, "only PDF and DOCX files can be attached");
}

Error file_gone() {
  return Error(DocumentCommandError::kFileGone, "the file is no longer in the folder");
}

// The text comes from the same function that extraction uses for its failed outcome, so both word
// the size limit alike.
Error too_large(std::uint64_t size) {
  return Error(DocumentCommandError::kTooLarge, too_large_reason(size));
}

}  // namespace pelr::documents
