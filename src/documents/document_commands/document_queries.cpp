/*
 * Answers the read side of the document commands: the list as ready JSON, one document as a row,
 * and a file's content as bytes. The list is streamed row by row into the JSON writer, while the
 * bytes come through the shared lookup that opens the file.
 */
#include "documents/document_commands/document_queries.h"

#include <utility>

#include "documents/document_commands/document_command_errors.h"
#include "documents/document_commands/document_file.h"
#include "documents/document_commands/document_json.h"
#include "documents/extract.h"
#include "readmodel/document_queries.h"

namespace pelr::documents {

Result<std::string> list_documents_json(const base::sqlite::Pool& read_pool,
                                        const Uuid& matter_id) {
  DocumentsJson answer;
  // Each row is written as it arrives, so the rows are never all held at once beside the text.
  auto listed = readmodel::each_stored_document_by_matter(
      read_pool, matter_id, [&](readmodel::StoredDocument&& stored) { answer.add(stored); });
  // Whatever was written before a failure is dropped with the writer; no partial list is returned.
  if (!listed) return fail(std::move(listed.error()));
  return std::move(answer).take();
}

Result<readmodel::Document> get_document(const base::sqlite::Pool& read_pool,
                                         const Uuid& document_id) {
  return find_attached_document(read_pool, document_id);
}

Result<std::string> read_document_bytes(const base::sqlite::Pool& read_pool,
                                        const Uuid& document_id) {
  Result<DocumentFile> found = open_document_file(read_pool, document_id);
  if (!found) return fail(std::move(found.error()));
  // The limit itself is allowed: a file of exactly 64 MiB is read, one byte more is refused
  // unread.
  if (found->file.size_bytes() > kMaxDocumentBytes) {
    return fail(too_large(found->file.size_bytes()));
  }
  Result<std::string> bytes = found->file.read(kMaxDocumentBytes);
  if (!bytes) return fail(file_gone());
  // The file grew after it was opened.
  if (bytes->size() > kMaxDocumentBytes) return fail(too_large(bytes->size()));
  return bytes;
}

}  // namespace pelr::documents
