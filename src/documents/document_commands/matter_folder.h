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

#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "documents/folder/file_entry.h"

namespace pelr::documents {

// The regular files of the matter's trusted folder, in name order
// (folder/name_order.h), which is the listing order Attach all keeps. The
// folder is opened for this one listing and closed again.
Result<std::vector<FileEntry>> list_matter_folder(const base::sqlite::Pool& read_pool,
                                                  const Uuid& matter_id);

// The entry that list_matter_folder would list under exactly `name`, or none,
// found without reading the other entries' metadata (trusted_folder.h).
Result<std::optional<FileEntry>> find_in_matter_folder(const base::sqlite::Pool& read_pool,
                                                       const Uuid& matter_id,
                                                       std::string_view name);

}  // namespace pelr::documents
