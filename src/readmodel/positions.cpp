/*
 * Looks up a child's stored position and, only when it has none, asks for the next free one under
 * its parent.
 */
#include "readmodel/positions.h"

#include <optional>

namespace pelr::readmodel {

Result<std::int64_t> kept_or_next_position(RowWriter& rows, std::string_view current_sql,
                                           std::string_view next_sql, std::string_view parent_id,
                                           std::string_view child_id) {
  Result<std::optional<std::int64_t>> position =
      rows.query_integer(current_sql, "position", {parent_id, child_id});
  if (!position) return fail(position.error());
  // This tests whether a row was found, not its value, so a child at position 0 keeps it.
  if (*position) return **position;
  Result<std::optional<std::int64_t>> next =
      rows.query_integer(next_sql, "next_position", {parent_id});
  if (!next) return fail(next.error());
  // The aggregate always yields its one row.
  return next->value_or(0);
}

}  // namespace pelr::readmodel
