#pragma once

// `export_table`: a table's grid (export_grid.h) written to a file as CSV or
// XLSX, built whole in memory first.
//
// CSV: the UTF-8 byte-order mark, then each row's fields joined by "," and
// ended by CR LF (the last row too). A field that begins with "=", "+", "-",
// "@", TAB or CR is written with a leading "'" first, so that a spreadsheet
// program shows it instead of evaluating it (values come from documents and
// models, which a hostile document can steer). A field holding a comma, a
// double quote, LF or CR is then quoted, with its double quotes doubled; no
// other character causes quoting.
//
// XLSX: one worksheet, "Sheet1"; every text written as a text cell (never a
// number, date or formula), the header row bold, the first row frozen, each
// column as wide as its widest line of text plus a margin (at most 255). A
// text the writer refuses (over 32,767 characters) fails the export with
// "could not build the spreadsheet: {}".
//
// The file: written to a new temporary file beside `path`, flushed to disk,
// then renamed over `path`, so a failure never leaves a half-written export
// or destroys the earlier one. Any failure there is "could not write {path}:
// {system's reason}" and leaves no temporary file. Nothing touches the file
// system before the bytes are complete. The path's extension is not
// compared with the format.
//
// Blocking; any thread.

#include <filesystem>
#include <string>

#include "base/json/enum.h"
#include "base/result.h"
#include "base/uuid.h"
#include "domain/tabular/export_grid.h"
#include "host/app_state.h"

namespace pelr::tabular {

enum class ExportFormat { kCsv, kXlsx };

std::string csv_bytes(const domain::tabular::ExportGrid& grid);
Result<std::string> xlsx_bytes(const domain::tabular::ExportGrid& grid);

// Replaces the file at `path` (used exactly as given) with `bytes`, whole or
// not at all (base/replace_file.h).
Result<void> write_export_file(const std::string& path, const std::string& bytes);

Result<void> export_table(const host::AppState& state, const Uuid& table_id, ExportFormat format,
                          const std::string& path);

}  // namespace pelr::tabular

template <>
struct pelr::json::Codec<pelr::tabular::ExportFormat> {
  static const Enum<pelr::tabular::ExportFormat>& shape();
};
