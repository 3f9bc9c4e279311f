#pragma once

// The two matter reads, on the read-model pool, without a transaction:
//
//   list_matter_summaries_json
//                          every matter, newest opening first (ties in
//                          database order), each with its document count and
//                          its flagged count, as the JSON text of the
//                          MatterSummary list
//   get_matter_summary     one matter with its counts; "matter not found: {}"
//                          (the hyphenated id) when no row has it, and then
//                          no other query runs
//
// Documents are counted, not fetched (the list counts every matter's in one
// grouped query); a count above 4294967295 reads as 4294967295. The flagged
// count is the number of the matter's review rows that read "not-found"
// (readmodel/flagged_citations.h); the listing can be handed counts already
// known (at launch, readmodel::recall_flagged_citations). The first failing
// query fails the whole read with its error unchanged, and nothing partial is
// returned.
//
// Thread-safe; each query takes a pooled connection of its own.

#include <string>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "documents/matters/matter_json.h"
#include "readmodel/flagged_citations.h"

namespace pelr::documents {

Result<std::string> list_matter_summaries_json(const base::sqlite::Pool& pool);
Result<std::string> list_matter_summaries_json(const base::sqlite::Pool& pool,
                                               const readmodel::FlaggedCounts& flagged);
Result<MatterSummary> get_matter_summary(const base::sqlite::Pool& pool, const Uuid& matter_id);

}  // namespace pelr::documents
