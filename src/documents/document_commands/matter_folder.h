#pragma once

// The steps that attaching starts with, shared by attaching one file and all
// of them: the matter's row, its trusted folder, and what the folder holds.
//
// Errors, the first that applies:
//   - the matter query's own error;
//   - "matter not found: {}" when no matter has the id;
//   - "this matter has no trusted folder yet";
//   - the trusted folder's text when it cannot be opened or listed.
//
// Blocking (a database query, then the file system) on the caller's thread.

#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "documents/folder/file_entry.h"

namespace pelr::documents {

// The regular files of the matter's trusted folder, in listing order. The
// folder is opened for this one listing and closed again.
Result<std::vector<FileEntry>> list_matter_folder(const base::sqlite::Pool& read_pool,
                                                  const Uuid& matter_id);

}  // namespace pelr::documents
