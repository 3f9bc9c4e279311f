#pragma once

// The read queries of documents, on the read-model pool.
//
//   find_document             "SELECT * FROM documents WHERE id = ?": the
//                             document, or none (never attached, or detached)
//   list_documents_by_matter  "SELECT * FROM documents WHERE matter_id = ?
//                             ORDER BY attached_at ASC, id ASC": the matter's
//                             documents, oldest attachment first, ties by id
//                             text; empty for a matter without documents or
//                             without a row
//   each_stored_document_by_matter
//                             the same rows in the same order, each with its
//                             extraction kept as the stored text, handed to
//                             `each` one at a time as they are read
//   list_document_titles_by_matter
//                             "SELECT id, title FROM documents WHERE
//                             matter_id = ? ORDER BY attached_at ASC, id ASC":
//                             the same documents in the same order, their ids
//                             and titles alone, without reading their
//                             extractions
//   find_stored_extraction    "SELECT extraction_json FROM documents WHERE
//                             id = ? AND matter_id = ?": the extraction of
//                             that document of that matter as its stored text;
//                             none when it has none or is no document of it
//   is_attached_from          "SELECT 1 FROM documents WHERE matter_id = ?
//                             AND source_path = ? LIMIT 1": whether the matter
//                             has a document attached from that exact path
//                             (byte for byte), without reading its documents
//
// Rows decode as decode_document_row says (decoding.h); the listing fails as a
// whole at its first bad row, while find_document still reads every sound row.
// A failure is one error value with the failing layer's message unchanged.
// Thread-safe: each call takes a pooled connection of its own.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "readmodel/records.h"

namespace pelr::readmodel {

Result<std::optional<Document>> find_document(const base::sqlite::Pool& pool,
                                              const Uuid& document_id);
Result<std::vector<Document>> list_documents_by_matter(const base::sqlite::Pool& pool,
                                                       const Uuid& matter_id);
Result<void> each_stored_document_by_matter(const base::sqlite::Pool& pool, const Uuid& matter_id,
                                            const std::function<void(StoredDocument&&)>& each);
Result<std::vector<DocumentTitle>> list_document_titles_by_matter(const base::sqlite::Pool& pool,
                                                                  const Uuid& matter_id);
Result<std::optional<std::string>> find_stored_extraction(const base::sqlite::Pool& pool,
                                                          const Uuid& matter_id,
                                                          const Uuid& document_id);
Result<bool> is_attached_from(const base::sqlite::Pool& pool, const Uuid& matter_id,
                              std::string_view source_path);

// find_stored_extraction on `db`, inside whatever transaction it holds.
Result<std::optional<std::string>> find_stored_extraction(base::sqlite::Connection& db,
                                                          const Uuid& matter_id,
                                                          const Uuid& document_id);

}  // namespace pelr::readmodel
