#pragma once

// The grid of texts a comparison table is exported as (XLSX sheet or CSV):
// everything an exported cell shows is decided here.
//
//   row 0      "Document", then each column's name, in column order, unchanged
//   one row per id of grid.row_document_ids, in that order:
//              the document's title from `titles`, or "(document no longer attached)"
//              when the map has none; then per column, from the first cell of
//              grid.cells (in list order) with that row and column:
//                no such cell, or pending or generating   "[not run]"
//                done with a value                          the value (an empty one stays empty)
//                done without a value, or error             "[extraction failed]"
// Every row has one text more than the table has columns. Cells of removed
// columns or of documents that are not rows are never looked at; a cell's
// error text is never exported.
//
// Pure; cannot fail; any thread.

#include <string>
#include <unordered_map>
#include <vector>

#include "base/uuid.h"
#include "domain/tabular/tabular_grid.h"

namespace pelr::domain::tabular {

using ExportGrid = std::vector<std::vector<std::string>>;

// Document id to title, for the documents now attached to the table's matter.
using DocumentTitles = std::unordered_map<Uuid, std::string>;

ExportGrid build_export_grid(const TabularGrid& grid, const DocumentTitles& titles);

}  // namespace pelr::domain::tabular
