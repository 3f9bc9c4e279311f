/*
 * Describes how each TableEvent alternative is stored: its tag, then its keys in the order listed.
 * The tag decides which alternative is read back, so tags must stay distinct, and both tags and
 * keys must keep matching the events already stored. The three cell events use the same two keys
 * for row and column, the pair the aggregate files cells under.
 */
#include "domain/tabular/table_event.h"

namespace pelr::domain::tabular {

using namespace pelr::json;

// Only the pointer's type is used, to tell this overload from those of other event types.
const TaggedEnum<TableEvent>& event_shape(const TableEvent*) {
  // A function-local static, so the table is built on first use and does not depend on the
  // initialization order of globals elsewhere.
  static const TaggedEnum<TableEvent> e{
      {.name = "TableEvent"},
      variant<Created>("created", "Created", field("matter_id", &Created::matter_id),
                       field("name", &Created::name)),
      variant<ColumnAdded>("columnAdded", "ColumnAdded", field("column", &ColumnAdded::column)),
      variant<ColumnRemoved>("columnRemoved", "ColumnRemoved",
                             field("column_id", &ColumnRemoved::column_id)),
      variant<CellStarted>("cellStarted", "CellStarted",
                           field("row_document_id", &CellStarted::row_document_id),
                           field("column_id", &CellStarted::column_id)),
      variant<CellExtracted>("cellExtracted", "CellExtracted",
                             field("row_document_id", &CellExtracted::row_document_id),
                             field("column_id", &CellExtracted::column_id),
                             field("value", &CellExtracted::value),
                             field("citation", &CellExtracted::citation)),
      variant<CellFailed>(
          "cellFailed", "CellFailed", field("row_document_id", &CellFailed::row_document_id),
          field("column_id", &CellFailed::column_id), field("error", &CellFailed::error)),
      variant<Deleted>("deleted", "Deleted", field("deleted_at", &Deleted::deleted_at)),
  };
  return e;
}

}  // namespace pelr::domain::tabular
