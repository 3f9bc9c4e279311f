/*
 * Writes a table grid as JSON: an object with the table, the ids of its row documents and its
 * cells. tabular_grid_json wraps serialize_tabular_grid for callers that want the finished text,
 * and the codec below gives the fields of the table itself.
 */
#include "tabular/tabular_json.h"

#include "host/notification_json.h"

namespace pelr::tabular {

void serialize_tabular_grid(json::Writer& w, const domain::tabular::TabularGrid& grid) {
  w.begin_object();
  w.key("table");
  json::encode(w, grid.table);
  w.key("rowDocumentIds");
  json::encode(w, grid.row_document_ids);
  w.key("cells");
  w.begin_array();
  // Cells use the serializer from the notification code, so a cell in a grid has the same form as
  // one sent in a notification.
  for (const domain::tabular::TabularCell& cell : grid.cells) host::serialize_tabular_cell(w, cell);
  w.end_array();
  w.end_object();
}

std::string tabular_grid_json(const domain::tabular::TabularGrid& grid) {
  json::Writer w;
  serialize_tabular_grid(w, grid);
  return w.take();
}

}  // namespace pelr::tabular

namespace pelr::json {

using pelr::domain::tabular::TabularTable;

const Record<TabularTable>& Codec<TabularTable>::shape() {
  // Built on the first call and shared afterwards; the language makes that first construction safe
  // across threads.
  static const Record<TabularTable> r{"TabularTable",
                                      field("id", &TabularTable::id),
                                      field("matterId", &TabularTable::matter_id),
                                      field("name", &TabularTable::name),
                                      field("columns", &TabularTable::columns),
                                      field("createdAt", &TabularTable::created_at),
                                      field("updatedAt", &TabularTable::updated_at)};
  return r;
}

}  // namespace pelr::json
