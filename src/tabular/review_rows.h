#pragma once

// `list_review_rows`: every answer the comparison tables of a matter hold,
// with the verdict of its quote check. Read-only: asks no actor, stores
// nothing, calls no model; each call checks every quote afresh against the
// documents' current extractions.
//
// Tables come most recently updated first; within a table, cells in the
// order the grid holds them. A cell gives a row only when it is done, has a
// value and its column is still one of the table's. A table gone between
// the listing and its grid is skipped; any failing read fails the call with
// its text and no partial list. An unknown matter gives no rows.
//
// Row JSON: {"id","matterId","source","clause","extractedValue","citation"?,
// "verification"}; "citation" left out when the cell has none.
//   id            version 5 UUID in namespace 33333333-3333-4333-8333-000000000000
//                 of the 48 bytes table id, row document id, column id (binary,
//                 standard byte order): stable across calls and launches
//   source        the row document's title, or "(document no longer attached)"
//   clause        the column's name
//   verification  "not-found" without a citation, without its documentId, or
//                 when that document has no extraction among the matter's;
//                 otherwise verify_quotes_in_runs against that document (which
//                 need not be the row's own). Never "pending".
//
// Blocking; any thread.

#include <optional>
#include <string>
#include <vector>

#include "base/json/record.h"
#include "base/result.h"
#include "base/uuid.h"
#include "domain/citations/citation_ref.h"
#include "host/app_state.h"

namespace pelr::tabular {

struct ReviewRow {
  Uuid id;
  Uuid matter_id;
  std::string source;
  std::string clause;
  std::string extracted_value;
  std::optional<domain::citations::CitationRef> citation;
  domain::citations::VerificationStatus verification =
      domain::citations::VerificationStatus::kNotFound;

  friend bool operator==(const ReviewRow&, const ReviewRow&) = default;
};

// The stable id of the row for (table, document, column).
Uuid review_row_id(const Uuid& table_id, const Uuid& row_document_id, const Uuid& column_id);

Result<std::vector<ReviewRow>> list_review_rows(const host::AppState& state, const Uuid& matter_id);

}  // namespace pelr::tabular

template <>
struct pelr::json::Codec<pelr::tabular::ReviewRow> {
  static const Record<pelr::tabular::ReviewRow>& shape();
};
