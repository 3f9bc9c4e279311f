#pragma once

// The orphan queries of the command actor's sweep, on the read-model pool:
// the documents, drafts and tables whose matter row is missing, and the
// matters of chat rows whose matter row is missing (a deletion that stopped
// half-way leaves such rows; the sweep finishes it). Each fetches all its
// rows and decodes them in row order (decoding.h); the first bad row fails the
// query with its error, unchanged. The rows come in the database's order.
// Thread-safe: each call takes a pooled connection of its own.

#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "readmodel/records.h"

namespace pelr::readmodel {

Result<std::vector<OrphanRow>> list_orphan_documents(const base::sqlite::Pool& pool);
Result<std::vector<OrphanRow>> list_orphan_drafts(const base::sqlite::Pool& pool);
Result<std::vector<OrphanRow>> list_orphan_tables(const base::sqlite::Pool& pool);
Result<std::vector<Uuid>> list_orphan_chat_matters(const base::sqlite::Pool& pool);

}  // namespace pelr::readmodel
