/*
 * Answers questions about matters from the read-model database, with one SQL statement per call on
 * a pooled connection. Whole matters go through the shared query helpers and the row decoder,
 * while prefix search, counts and the raw listing step through the statement themselves. In those
 * loops a failed step returns its error at once, so a partial result is never passed off as
 * complete.
 */
#include "readmodel/matter_queries.h"

#include <limits>

#include "readmodel/query.h"

namespace pelr::readmodel {

namespace {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

// The cap has to come before the cast, which keeps only the low 32 bits: 4294967296 would
// otherwise read as 0.
std::uint32_t clamped(std::int64_t count) {
  return static_cast<std::uint32_t>(count > kMaxCount ? kMaxCount : count);
}

}  // namespace

Result<std::optional<Matter>> find_matter(const base::sqlite::Pool& pool, const Uuid& matter_id) {
  return query_one(pool, "SELECT * FROM matters WHERE id = ?", {matter_id.to_string()},
                   decode_matter_row);
}

Result<std::vector<Matter>> list_matters(const base::sqlite::Pool& pool) {
  return query_all(pool, "SELECT * FROM matters ORDER BY opened_on DESC", {}, decode_matter_row);
}

Result<std::vector<std::string>> list_matter_numbers_with_prefix(const base::sqlite::Pool& pool,
                                                                 std::string_view prefix) {
  // Texts compare byte by byte, so the numbers that begin with the prefix are
  // the run of index entries from the prefix itself up to the first that
  // does not begin with it.
  return with_query(
      pool, "SELECT matter_number FROM matters WHERE matter_number >= ? ORDER BY matter_number",
      {prefix}, [&](base::sqlite::Statement& rows) -> Result<std::vector<std::string>> {
        std::vector<std::string> numbers;
        for (;;) {
          Result<bool> more = rows.step();
          if (!more) return std::unexpected(std::move(more.error()));
          if (!*more) break;
          std::string number = rows.column_text(0);
          // Stopping here is right only because the query sorts by the number: for the prefix
          // "2024-", the rows "2024-001" and "2024-002" are kept, and "2025-001" ends the run.
          // Without the ORDER BY, matches after the first stranger would be lost.
          if (!number.starts_with(prefix)) break;
          numbers.push_back(std::move(number));
        }
        return numbers;
      });
}

Result<std::uint32_t> count_documents_of_matter(const base::sqlite::Pool& pool,
                                                const Uuid& matter_id) {
  return with_query(pool, "SELECT COUNT(*) FROM documents WHERE matter_id = ?",
                    {matter_id.to_string()},
                    [](base::sqlite::Statement& rows) -> Result<std::uint32_t> {
                      Result<bool> row = rows.step();
                      if (!row) return std::unexpected(std::move(row.error()));
                      // COUNT without GROUP BY yields one row even when no document matches, so
                      // the 0 is only a fallback.
                      return clamped(*row ? rows.column_int64(0) : 0);
                    });
}

Result<std::unordered_map<std::string, std::uint32_t>> count_documents_per_matter(
    const base::sqlite::Pool& pool) {
  return with_query(
      pool, "SELECT matter_id, COUNT(*) FROM documents GROUP BY matter_id", {},
      [](base::sqlite::Statement& rows) -> Result<std::unordered_map<std::string, std::uint32_t>> {
        std::unordered_map<std::string, std::uint32_t> counts;
        for (;;) {
          Result<bool> row = rows.step();
          if (!row) return std::unexpected(std::move(row.error()));
          if (!*row) break;
          // GROUP BY gives one row per distinct matter_id, so there is no earlier count to add to.
          counts.emplace(rows.column_text(0), clamped(rows.column_int64(1)));
        }
        return counts;
      });
}

Result<void> each_matter_list_row(
    const base::sqlite::Pool& pool,
    const std::function<Result<void>(const base::sqlite::Statement&)>& visit) {
  // The columns are spelled out because visitors read them by index: their order must stay that of
  // MatterListColumn, from id at 0 to trusted_root at 9.
  return with_query(pool,
                    "SELECT id, matter_number, title, client, governing_law, jurisdictions, "
                    "status, opened_on, last_activity, trusted_root FROM matters ORDER BY "
                    "opened_on DESC",
                    {}, [&](base::sqlite::Statement& rows) -> Result<void> {
                      for (;;) {
                        Result<bool> row = rows.step();
                        if (!row) return std::unexpected(std::move(row.error()));
                        if (!*row) return {};
                        // The connection stays held while `visit` runs, and the next step moves
                        // the same statement on, so a visitor must copy what it wants to keep.
                        if (Result<void> done = visit(rows); !done) return done;
                      }
                    });
}

}  // namespace pelr::readmodel
