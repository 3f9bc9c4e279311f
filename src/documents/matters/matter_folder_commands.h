#pragma once

// A matter's trusted folder, as its two commands see it:
//
//   trust_matter_directory  opens `path` only to check it is a usable
//                           directory (the folder's error text otherwise, and
//                           then nothing is asked), then asks the command
//                           actor to record `path` exactly as given; no check
//                           that the matter exists comes first: the actor
//                           refuses a matter that is missing or deleted
//   list_matter_files       the matter's row ("matter not found: {}" without
//                           one), then its folder's regular files in name
//                           order (folder/name_order.h); an empty list while
//                           no folder is trusted
//
// Blocking (the actor, the database and the file system) on the caller's
// thread; any thread.

#include <string>
#include <vector>

#include "actors/command_messages.h"
#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "documents/folder/file_entry.h"

namespace pelr::documents {

Result<void> trust_matter_directory(const actors::CommandActor& commands, const Uuid& matter_id,
                                    const std::string& path);

Result<std::vector<FileEntry>> list_matter_files(const base::sqlite::Pool& read_pool,
                                                 const Uuid& matter_id);

}  // namespace pelr::documents
