#pragma once

// The JSON the table commands answer with.
//
//   TabularTable  {"id","matterId","name","columns","createdAt","updatedAt"}, all six
//                 always written; "columns" holds the column objects of
//                 tabular_column.h in column order ([] for none), times RFC 3339 UTC.
//   TabularGrid   {"table","rowDocumentIds","cells"}, all three always written;
//                 each cell as serialize_tabular_cell writes it (absent value,
//                 citation and error left out).
//
// Pure; any thread.

#include <string>

#include "base/json/record.h"
#include "base/json/writer.h"
#include "domain/tabular/tabular_grid.h"

namespace pelr::tabular {

void serialize_tabular_grid(json::Writer& w, const domain::tabular::TabularGrid& grid);

// The grid's JSON text.
std::string tabular_grid_json(const domain::tabular::TabularGrid& grid);

}  // namespace pelr::tabular

template <>
struct pelr::json::Codec<pelr::domain::tabular::TabularTable> {
  static const Record<pelr::domain::tabular::TabularTable>& shape();
};
