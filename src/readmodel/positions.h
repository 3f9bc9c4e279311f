#pragma once

// The place of a table's column or a draft's section, counted from 0: a child
// that has a row keeps its position; a new one takes one more than the largest
// position among the parent's present children (0 for the first). Positions
// are never renumbered, so a removed child leaves a gap and removing the last
// ones lets their positions be taken again.
//
// `current_sql` selects the child's "position" (parent id, child id bound);
// `next_sql` selects "next_position" for the parent (parent id bound). Each
// runs by itself on the writer's connection; a failure is the SQL layer's
// error, or the column reader's when a position is not an INTEGER.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "readmodel/row_writer.h"

namespace pelr::readmodel {

Result<std::int64_t> kept_or_next_position(RowWriter& rows, std::string_view current_sql,
                                           std::string_view next_sql, std::string_view parent_id,
                                           std::string_view child_id);

}  // namespace pelr::readmodel
