#pragma once

// `TableAggregate`: a comparison table's state folded from its stream, what
// the table decision works on.
//
// `Created` sets `exists`, the matter and the name and keeps columns and
// cells; `ColumnAdded` appends (no test of a repeated id); `ColumnRemoved`
// drops every column with that id and then every cell of that column;
// `Deleted` clears `exists`, the columns and the cells and keeps the name and
// the matter. The three cell events set their pair's entry whether or not the
// table, the column or the row document is known; a pair with no entry is a
// pending cell. A `CellStarted` clears an earlier value, citation and error.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/uuid.h"
#include "domain/citations/citation_ref.h"
#include "domain/generation_state.h"
#include "domain/tabular/table_event.h"
#include "domain/tabular/tabular_column.h"

namespace pelr::domain::tabular {

struct CellKey {
  Uuid row_document_id;
  Uuid column_id;

  friend auto operator<=>(const CellKey&, const CellKey&) = default;
};

struct Cell {
  GenerationState state = GenerationState::kPending;
  std::optional<std::string> value;
  std::optional<citations::CitationRef> citation;
  std::optional<std::string> error;

  friend bool operator==(const Cell&, const Cell&) = default;
};

struct TableAggregate {
  using Codec = TableEventCodec;

  bool exists = false;
  std::optional<Uuid> matter_id;
  std::string name;
  std::vector<TabularColumn> columns;
  std::map<CellKey, Cell> cells;

  void apply(const TableEvent& event);

  friend bool operator==(const TableAggregate&, const TableAggregate&) = default;
};

}  // namespace pelr::domain::tabular
