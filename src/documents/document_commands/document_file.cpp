/*
 * Resolves a document id to an open file by going from the document's row to its matter, then to
 * the folder and the file in it. Each step needs the result of the one before, and the first
 * failure ends the walk. Database errors are passed on as they are, while folder and file errors
 * are replaced by one common error.
 */
#include "documents/document_commands/document_file.h"

#include <optional>
#include <utility>

#include "documents/document_commands/document_command_errors.h"
#include "domain/matters/matter_decisions.h"
#include "readmodel/document_queries.h"
#include "readmodel/matter_queries.h"

namespace pelr::documents {

// Two layers are checked: the outer result tells whether the query worked, the inner optional
// whether a row exists.
Result<readmodel::Document> find_attached_document(const base::sqlite::Pool& read_pool,
                                                   const Uuid& document_id) {
  Result<std::optional<readmodel::Document>> document =
      readmodel::find_document(read_pool, document_id);
  if (!document) return fail(std::move(document.error()));
  if (!*document) return fail(document_not_found(document_id));
  return std::move(**document);
}

Result<DocumentFile> open_document_file(const base::sqlite::Pool& read_pool,
                                        const Uuid& document_id) {
  Result<readmodel::Document> document = find_attached_document(read_pool, document_id);
  if (!document) return fail(std::move(document.error()));
  return open_document_file(read_pool, std::move(*document));
}

// The row is taken by value because it ends up inside the returned value.
Result<DocumentFile> open_document_file(const base::sqlite::Pool& read_pool,
                                        readmodel::Document document) {
  Result<std::optional<readmodel::Matter>> matter =
      readmodel::find_matter(read_pool, document.matter_id);
  if (!matter) return fail(std::move(matter.error()));
  if (!*matter) return fail(domain::matters::matter_not_found(document.matter_id));
  // From here on the cause is dropped on purpose: the folder's or file's own error is not passed
  // on.
  if (!(*matter)->trusted_root) return fail(file_gone());
  Result<TrustedFolder> folder = open_trusted_folder(*(*matter)->trusted_root);
  if (!folder) return fail(file_gone());
  Result<TrustedFile> file = open_trusted_file(*folder, document.source_path);
  if (!file) return fail(file_gone());
  // The document is moved only now, since its matter id and source path were needed above.
  return DocumentFile{std::move(document), std::move(*file)};
}

}  // namespace pelr::documents
