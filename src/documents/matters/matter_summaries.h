#pragma once

// The two matter reads, on the read-model pool, without a transaction:
//
//   list_matter_summaries_json
//                          every matter, newest opening first (ties in
//                          database order), each with its document count,
//                          as the JSON text of the MatterSummary list
//   get_matter_summary     one matter with its count; "matter not found: {}"
//                          (the hyphenated id) when no row has it, and then
//                          no document query runs
//
// Documents are counted, not fetched (the list counts every matter's in one
// grouped query); a count above 4294967295 reads as
// 4294967295, and flaggedCitationCount is always 0. The first failing query
// fails the whole read with its error unchanged, and nothing partial is
// returned.
//
// Thread-safe; each query takes a pooled connection of its own.

#include <string>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "documents/matters/matter_json.h"

namespace pelr::documents {

Result<std::string> list_matter_summaries_json(const base::sqlite::Pool& pool);
Result<MatterSummary> get_matter_summary(const base::sqlite::Pool& pool, const Uuid& matter_id);

}  // namespace pelr::documents
