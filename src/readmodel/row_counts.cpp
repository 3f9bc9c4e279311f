/*
 * Counts one read table with a fixed statement chosen by enumerator, then narrows the 64-bit
 * result. count_rows passes count_sql's text to with_query, whose callback steps once and sends
 * the value through saturate.
 */
#include "readmodel/row_counts.h"

#include <limits>
#include <optional>
#include <string_view>

#include "readmodel/query.h"

namespace pelr::readmodel {

namespace {

constexpr std::uint32_t kSaturated = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturate(std::int64_t count) {
  // Compared in 64 bits before the cast, which would wrap: 4,294,967,296 would come out as 0.
  if (count < 0 || count > std::int64_t{kSaturated}) return kSaturated;
  return static_cast<std::uint32_t>(count);
}

std::string_view count_sql(CountedTable table) {
  switch (table) {
    case CountedTable::kMatters:
      // The alias `n` is the name count_rows looks the column up by, so each statement must keep
      // it.
      return "SELECT COUNT(*) AS n FROM matters";
    case CountedTable::kDocuments:
      return "SELECT COUNT(*) AS n FROM documents";
    case CountedTable::kDrafts:
      return "SELECT COUNT(*) AS n FROM drafts";
    case CountedTable::kTabularTables:
      return "SELECT COUNT(*) AS n FROM tabular_tables";
    case CountedTable::kWorkflows:
      return "SELECT COUNT(*) AS n FROM workflows";
  }
  return {};
}

}  // namespace

Result<std::uint32_t> count_rows(const base::sqlite::Pool& pool, CountedTable table) {
  return with_query(pool, count_sql(table), {},
                    [](base::sqlite::Statement& rows) -> Result<std::uint32_t> {
                      Result<bool> row = rows.step();
                      if (!row) return fail(std::move(row.error()));
                      const std::optional<int> n = rows.column_index("n");
                      // The step's error is returned before this, so `*row` is readable here; no
                      // row or no `n` column counts as 0.
                      if (!*row || !n) return saturate(0);
                      return saturate(rows.column_int64(*n));
                    });
}

}  // namespace pelr::readmodel
