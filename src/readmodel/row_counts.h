#pragma once

// How many rows a read table holds, for the status screen's storage figures.
//
// The count is read as a signed 64-bit integer and saturated to unsigned 32
// bits (a negative count too gives 4,294,967,295). The database's error
// unchanged on failure.
//
// Thread-safe; each call takes a pooled connection of its own.

#include <cstdint>

#include "base/result.h"
#include "base/sqlite/pool.h"

namespace pelr::readmodel {

// The tables that are counted: only these, so no table name comes from outside.
enum class CountedTable { kMatters, kDocuments, kDrafts, kTabularTables, kWorkflows };

Result<std::uint32_t> count_rows(const base::sqlite::Pool& pool, CountedTable table);

}  // namespace pelr::readmodel
