#include "readmodel/matter_queries.h"

#include "readmodel/query.h"

namespace pelr::readmodel {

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
          if (!number.starts_with(prefix)) break;
          numbers.push_back(std::move(number));
        }
        return numbers;
      });
}

}  // namespace pelr::readmodel
