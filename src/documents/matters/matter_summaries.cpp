#include "documents/matters/matter_summaries.h"

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

#include "domain/matters/matter_decisions.h"
#include "readmodel/matter_queries.h"
#include "readmodel/sql_values.h"

namespace pelr::documents {

namespace {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

std::uint32_t clamped(std::int64_t count) {
  return static_cast<std::uint32_t>(count > kMaxCount ? kMaxCount : count);
}

Result<std::uint32_t> count_documents(const base::sqlite::Pool& pool, const Uuid& matter_id) {
  auto db = pool.acquire();
  if (!db) return fail(db.error());
  auto query = readmodel::prepare_bound(**db, "SELECT COUNT(*) FROM documents WHERE matter_id = ?",
                                        {matter_id.to_string()});
  if (!query) return fail(query.error());
  auto row = query->step();
  if (!row) return fail(row.error());
  return clamped(*row ? query->column_int64(0) : 0);
}

// Every matter's count in one pass over the documents index, rather than
// one query per matter: the roster of thousands of matters reads it at once.
Result<std::unordered_map<std::string, std::uint32_t>> count_documents_per_matter(
    const base::sqlite::Pool& pool) {
  auto db = pool.acquire();
  if (!db) return fail(db.error());
  auto query = readmodel::prepare_bound(
      **db, "SELECT matter_id, COUNT(*) FROM documents GROUP BY matter_id", {});
  if (!query) return fail(query.error());
  std::unordered_map<std::string, std::uint32_t> counts;
  for (;;) {
    auto row = query->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    counts.emplace(query->column_text(0), clamped(query->column_int64(1)));
  }
  return counts;
}

}  // namespace

Result<std::vector<MatterSummary>> list_matter_summaries(const base::sqlite::Pool& pool) {
  auto matters = readmodel::list_matters(pool);
  if (!matters) return fail(matters.error());
  auto counts = count_documents_per_matter(pool);
  if (!counts) return fail(counts.error());
  std::vector<MatterSummary> summaries;
  summaries.reserve(matters->size());
  for (readmodel::Matter& matter : *matters) {
    auto count = counts->find(matter.id.to_string());
    const std::uint32_t documents = count == counts->end() ? 0 : count->second;
    summaries.push_back(MatterSummary{std::move(matter), documents, 0});
  }
  return summaries;
}

Result<MatterSummary> get_matter_summary(const base::sqlite::Pool& pool, const Uuid& matter_id) {
  auto matter = readmodel::find_matter(pool, matter_id);
  if (!matter) return fail(matter.error());
  if (!*matter) return fail(domain::matters::matter_not_found(matter_id));
  auto count = count_documents(pool, (*matter)->id);
  if (!count) return fail(count.error());
  return MatterSummary{std::move(**matter), *count, 0};
}

}  // namespace pelr::documents
