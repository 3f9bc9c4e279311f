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
// "could not build the spreadsheet: {}". A text that holds what a spreadsheet
// reader decodes as an escape ("_x0041_" reads as "A") is written with that
// escape's underscore escaped (escape_xlsx_text), so every reader shows the
// text as it stands. The writer works in a scratch folder of the data folder
// (host/scratch_folder.h), removed when the workbook is read back.
//
// The file: replaced as a careful save does (base/replace_file.h): whole or
// not at all, through a symbolic link to the file it names, keeping an
// existing file's permission bits, leaving no temporary copy even after a
// crash (the hidden copy is recorded in the data folder first, and a launch
// after a crash removes it: host/scratch_folder.h). A path that is not
// absolute or holds NUL is refused. A device, FIFO or socket at the target
// (or at the end of its links) is refused with "`{path}` is not an ordinary
// file, so nothing was written there"; any other failure there is "could not
// write {path}: {reason}". Nothing touches the file
// system before the bytes are complete. The path's extension is not
// compared with the format.
//
// Blocking; any thread.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/json/enum.h"
#include "base/result.h"
#include "base/uuid.h"
#include "domain/tabular/export_grid.h"
#include "host/app_state.h"

namespace pelr::tabular {

enum class ExportFormat { kCsv, kXlsx };

std::string csv_bytes(const domain::tabular::ExportGrid& grid);
// `scratch_root`: where the writer may make its scratch folder.
Result<std::string> xlsx_bytes(const domain::tabular::ExportGrid& grid,
                               const std::filesystem::path& scratch_root);
// `text` with every "_" that opens an "_xHHHH_" written as "_x005F_".
std::string escape_xlsx_text(std::string_view text);

// Replaces the file at `path` (used exactly as given) with `bytes`, as a
// careful save does (base/replace_file.h), recording its hidden copy in the
// data folder `data_dir`.
Result<void> write_export_file(const std::filesystem::path& data_dir, const std::string& path,
                               const std::string& bytes);

Result<void> export_table(const host::AppState& state, const Uuid& table_id, ExportFormat format,
                          const std::string& path);

}  // namespace pelr::tabular

template <>
struct pelr::json::Codec<pelr::tabular::ExportFormat> {
  static const Enum<pelr::tabular::ExportFormat>& shape();
};
