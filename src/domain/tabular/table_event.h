#pragma once

// `TableEvent`: every change to a comparison table, in the stream
// table_stream_id(id) with the aggregate kind "table". A cell is named by the
// pair (row document, column).
//
// Stored JSON, "type" first, fields in declared order:
//   {"type":"created","matter_id":...,"name":...}
//   {"type":"columnAdded","column":{"id":...,"name":...,"prompt":...,"format":"text"}}
//   {"type":"columnRemoved","column_id":...}
//   {"type":"cellStarted","row_document_id":...,"column_id":...}
//   {"type":"cellExtracted","row_document_id":...,"column_id":...,"value":...,
//    "citation":{"number":1,"label":"[1]"}}          "citation" null when absent
//   {"type":"cellFailed","row_document_id":...,"column_id":...,"error":...}
//   {"type":"deleted","deleted_at":...}
// Only "citation" is optional: always written, missing or null reads as none.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/tagged.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/citations/citation_ref.h"
#include "domain/citations/citation_ref_json.h"
#include "domain/event_codec.h"
#include "domain/tabular/tabular_column.h"

namespace pelr::domain::tabular {

struct Created {
  Uuid matter_id;
  std::string name;

  friend bool operator==(const Created&, const Created&) = default;
};

// Appended after the existing columns.
struct ColumnAdded {
  TabularColumn column;

  friend bool operator==(const ColumnAdded&, const ColumnAdded&) = default;
};

struct ColumnRemoved {
  Uuid column_id;

  friend bool operator==(const ColumnRemoved&, const ColumnRemoved&) = default;
};

struct CellStarted {
  Uuid row_document_id;
  Uuid column_id;

  friend bool operator==(const CellStarted&, const CellStarted&) = default;
};

struct CellExtracted {
  Uuid row_document_id;
  Uuid column_id;
  std::string value;  // the answer; an empty text is a value
  std::optional<citations::CitationRef> citation;

  friend bool operator==(const CellExtracted&, const CellExtracted&) = default;
};

struct CellFailed {
  Uuid row_document_id;
  Uuid column_id;
  std::string error;

  friend bool operator==(const CellFailed&, const CellFailed&) = default;
};

struct Deleted {
  UtcTime deleted_at;

  friend bool operator==(const Deleted&, const Deleted&) = default;
};

using TableEvent = std::variant<Created, ColumnAdded, ColumnRemoved, CellStarted, CellExtracted,
                                CellFailed, Deleted>;

// The tagged JSON shape the store reads and writes (see above).
const json::TaggedEnum<TableEvent>& event_shape(const TableEvent*);

using TableEventCodec = JsonEventCodec<TableEvent, "table">;

}  // namespace pelr::domain::tabular
