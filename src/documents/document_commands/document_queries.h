#pragma once

// What the front end shows of a matter's documents: the list, one document
// with its latest extraction, and a document's file for the viewers. Nothing
// here changes anything; a document detached or re-extracted meanwhile is
// seen as the read model stands at the moment of the query.
//
// Blocking (database, file system) on the caller's thread; any thread.

#include <string>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "readmodel/records.h"

namespace pelr::documents {

// The matter's documents, oldest attachment first, ties by id text, as their
// JSON answer (DocumentsJson in document_json.h). The matter is not looked
// up: an id that names no matter gives an empty list. Fails only with the
// query's own error.
Result<std::string> list_documents_json(const base::sqlite::Pool& read_pool, const Uuid& matter_id);

// One attached document; "document not found: {}" for an id without a row.
Result<readmodel::Document> get_document(const base::sqlite::Pool& read_pool,
                                         const Uuid& document_id);

// The document's file, whole, read from where it lies now, whatever its kind.
// Errors as open_document_file (document_file.h); "the file is no longer in
// the folder" when the opened file cannot be read; and, since no file is held
// in memory whole beyond the size any document may have, "too large to
// process ({} MB); the limit is {} MB" for a file over 64 MiB, told by its
// size before it is read.
Result<std::string> read_document_bytes(const base::sqlite::Pool& read_pool,
                                        const Uuid& document_id);

}  // namespace pelr::documents
