#include "documents/matters/matter_summaries.h"

#include <cstdint>
#include <limits>

#include "domain/matters/matter_decisions.h"
#include "readmodel/matter_queries.h"
#include "readmodel/sql_values.h"

namespace pelr::documents {

namespace {

Result<std::uint32_t> count_documents(const base::sqlite::Pool& pool, const Uuid& matter_id) {
  auto db = pool.acquire();
  if (!db) return fail(db.error());
  auto query = readmodel::prepare_bound(**db, "SELECT COUNT(*) FROM documents WHERE matter_id = ?",
                                        {matter_id.to_string()});
  if (!query) return fail(query.error());
  auto row = query->step();
  if (!row) return fail(row.error());
  const std::int64_t count = *row ? query->column_int64(0) : 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(count > kMax ? kMax : count);
}

Result<MatterSummary> summary_of(const base::sqlite::Pool& pool, readmodel::Matter matter) {
  auto count = count_documents(pool, matter.id);
  if (!count) return fail(count.error());
  return MatterSummary{std::move(matter), *count, 0};
}

}  // namespace

Result<std::vector<MatterSummary>> list_matter_summaries(const base::sqlite::Pool& pool) {
  auto matters = readmodel::list_matters(pool);
  if (!matters) return fail(matters.error());
  std::vector<MatterSummary> summaries;
  summaries.reserve(matters->size());
  for (readmodel::Matter& matter : *matters) {
    auto summary = summary_of(pool, std::move(matter));
    if (!summary) return fail(summary.error());
    summaries.push_back(std::move(*summary));
  }
  return summaries;
}

Result<MatterSummary> get_matter_summary(const base::sqlite::Pool& pool, const Uuid& matter_id) {
  auto matter = readmodel::find_matter(pool, matter_id);
  if (!matter) return fail(matter.error());
  if (!*matter) return fail(domain::matters::matter_not_found(matter_id));
  return summary_of(pool, std::move(**matter));
}

}  // namespace pelr::documents
