#pragma once

// The read queries of matters, on the read-model pool.
//
//   find_matter   "SELECT * FROM matters WHERE id = ?": the matter, or none
//                 when no row has the id (never created, or deleted)
//   list_matters  "SELECT * FROM matters ORDER BY opened_on DESC": every
//                 matter, newest first (the matter list)
//   list_matter_numbers_with_prefix
//                 the matter_number of every row whose number begins with
//                 `prefix`, byte for byte (case counts), in no set order: the
//                 numbering of a new matter reads only its year's numbers,
//                 by a range on the number index
//   count_documents_of_matter
//                 "SELECT COUNT(*) FROM documents WHERE matter_id = ?"
//   count_documents_per_matter
//                 every matter's document count in one grouped query over the
//                 documents index, keyed by the stored matter id: the roster
//                 of thousands of matters reads it at once; a matter without
//                 documents has no entry
//   each_matter_list_row
//                 every matters row, newest opening first (ties in database
//                 order), handed undecoded to `visit` with the columns in
//                 MatterListColumn order, for listings that copy sound rows
//                 straight through; the first failure of `visit` ends it
//
// Counts above 4294967295 read as 4294967295.
//
// Rows decode as decode_matter_row says (decoding.h); a listing fails as a
// whole at its first bad row, while find_matter still reads every sound row.
// A failure is one error value with the failing layer's message unchanged.
// Thread-safe: each call takes a pooled connection of its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "readmodel/records.h"

namespace pelr::readmodel {

Result<std::optional<Matter>> find_matter(const base::sqlite::Pool& pool, const Uuid& matter_id);
Result<std::vector<Matter>> list_matters(const base::sqlite::Pool& pool);
Result<std::vector<std::string>> list_matter_numbers_with_prefix(const base::sqlite::Pool& pool,
                                                                 std::string_view prefix);

Result<std::uint32_t> count_documents_of_matter(const base::sqlite::Pool& pool,
                                                const Uuid& matter_id);
Result<std::unordered_map<std::string, std::uint32_t>> count_documents_per_matter(
    const base::sqlite::Pool& pool);

enum MatterListColumn {
  kMatterId,
  kMatterNumber,
  kMatterTitle,
  kMatterClient,
  kMatterGoverningLaw,
  kMatterJurisdictions,
  kMatterStatus,
  kMatterOpenedOn,
  kMatterLastActivity,
  kMatterTrustedRoot
};
Result<void> each_matter_list_row(
    const base::sqlite::Pool& pool,
    const std::function<Result<void>(const base::sqlite::Statement&)>& visit);

}  // namespace pelr::readmodel
