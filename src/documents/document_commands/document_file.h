#pragma once

// Finding an attached document's file where it lies now: the document's row,
// its matter's row, the matter's trusted folder as it is at this moment, and
// the file by the document's source path beneath it. Files are never copied,
// so a document is read from whatever folder its matter trusts when it is
// read, by name.
//
// Errors, the first that applies:
//   - the document query's own error; "document not found: {}" when no row
//     has the id (never attached, or detached);
//   - the matter query's own error; "matter not found: {}";
//   - "the file is no longer in the folder" for every problem of the folder
//     or the file: no trusted folder, a folder that cannot be opened, a name
//     that is missing, leads out of the folder or is no readable regular file.
//
// Blocking (database, file system) on the caller's thread.

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "documents/folder/trusted_folder.h"
#include "readmodel/records.h"

namespace pelr::documents {

struct DocumentFile {
  readmodel::Document document;
  // Open for reading; its size was taken when it was opened. The folder it
  // was found in is closed already.
  TrustedFile file;
};

Result<DocumentFile> open_document_file(const base::sqlite::Pool& read_pool,
                                        const Uuid& document_id);

// The same from the matter on, for a document whose row the caller has read.
Result<DocumentFile> open_document_file(const base::sqlite::Pool& read_pool,
                                        readmodel::Document document);

// The document's row, or "document not found: {}".
Result<readmodel::Document> find_attached_document(const base::sqlite::Pool& read_pool,
                                                   const Uuid& document_id);

}  // namespace pelr::documents
