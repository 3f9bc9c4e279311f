#pragma once

// The read-side records of a comparison table, as the table queries build
// them from the read tables and as the grid command, the table run, the
// export and the review rows carry them. Their JSON forms belong to the
// subsystems that write them.
//
// Plain values; any thread.

#include <optional>
#include <string>
#include <vector>

#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/citations/citation_ref.h"
#include "domain/generation_state.h"
#include "domain/tabular/tabular_column.h"

namespace pelr::domain::tabular {

struct TabularTable {
  Uuid id;
  Uuid matter_id;
  std::string name;
  std::vector<TabularColumn> columns;  // in column order
  UtcTime created_at;                  // when its `created` event was stored
  UtcTime updated_at;                  // its last created, column added or removed event

  friend bool operator==(const TabularTable&, const TabularTable&) = default;
};

// The answer of one column for one document. A cell that was never started
// has no record at all; a stored one is generating, done or error.
struct TabularCell {
  Uuid row_document_id;
  Uuid column_id;
  GenerationState state = GenerationState::kPending;
  std::optional<std::string> value;
  std::optional<citations::CitationRef> citation;
  std::optional<std::string> error;

  friend bool operator==(const TabularCell&, const TabularCell&) = default;
};

struct TabularGrid {
  TabularTable table;
  // One per row: a document becomes a row with its first cell event and stays
  // one, also after it is detached.
  std::vector<Uuid> row_document_ids;
  std::vector<TabularCell> cells;

  friend bool operator==(const TabularGrid&, const TabularGrid&) = default;
};

}  // namespace pelr::domain::tabular
