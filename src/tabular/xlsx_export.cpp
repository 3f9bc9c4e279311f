// The XLSX half of grid_export.h. The writer packs its workbook into a file
// of its own choosing, so it writes into a private scratch folder (in the data
// folder: host/scratch_folder.h) and the package is read back into memory; the
// export file is written only from those bytes, like a CSV.

#include <stdlib.h>
#include <sys/stat.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "base/unicode.h"
#include "tabular/grid_export.h"
#include "tabular/tabular_errors.h"

namespace pelr::tabular {

namespace {

namespace fs = std::filesystem;

constexpr double kMaxColumnWidth = 255;
constexpr double kColumnMargin = 2;

// A fresh folder inside `root`, removed with everything in it when the guard
// goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& root) {
    ::mkdir(root.c_str(), 0700);  // an existing one is fine; mkdtemp tells the rest
    std::string pattern = (root / "xlsx-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The widest line of `text`, in characters.
std::size_t widest_line(std::string_view text) {
  std::size_t widest = 0;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    widest = std::max(widest, base::count_chars(text.substr(start, end - start)));
    start = end + 1;
  }
  return widest;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool escape_starts_at(std::string_view text, std::size_t at) {
  if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return false;
  }
  return std::all_of(text.begin() + at + 2, text.begin() + at + 6, is_hex_digit);
}

}  // namespace

std::string escape_xlsx_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Every underscore that would open an escape is itself escaped, even one
    // that closes the escape before it ("_x0041_x0042_"): a reader decodes
    // from left to right and must meet only the escapes written here.
    if (escape_starts_at(text, at)) {
      out.append("_x005F_");
    } else {
      out.push_back(text[at]);
    }
  }
  return out;
}

Result<std::string> xlsx_bytes(const domain::tabular::ExportGrid& grid,
                               const std::filesystem::path& scratch_root) {
  ScratchFolder scratch(scratch_root);
  if (scratch.path().empty()) return fail(could_not_build_sheet("no scratch folder"));
  const std::string file = (scratch.path() / "export.xlsx").string();
  std::string tmpdir = scratch.path().string();
  lxw_workbook_options options{
      .constant_memory = LXW_FALSE, .tmpdir = tmpdir.data(), .use_zip64 = LXW_FALSE};
  lxw_workbook* workbook = workbook_new_opt(file.c_str(), &options);
  if (workbook == nullptr) return fail(could_not_build_sheet("the workbook could not be created"));
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);

  std::vector<std::size_t> widths;
  lxw_error refused = LXW_NO_ERROR;
  for (std::size_t r = 0; r < grid.size() && refused == LXW_NO_ERROR; ++r) {
    const auto& row = grid[r];
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t c = 0; c < row.size(); ++c) {
      refused = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       escape_xlsx_text(row[c]).c_str(), r == 0 ? bold : nullptr);
      if (refused != LXW_NO_ERROR) break;
      widths[c] = std::max(widths[c], widest_line(row[c]));
    }
  }
  if (refused == LXW_NO_ERROR) {
    worksheet_freeze_panes(sheet, 1, 0);
    for (std::size_t c = 0; c < widths.size(); ++c) {
      if (widths[c] == 0) continue;
      double width = std::min(static_cast<double>(widths[c]) + kColumnMargin, kMaxColumnWidth);
      worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                           nullptr);
    }
  }
  // Closing frees the workbook in every case; it writes the package only
  // when nothing was refused, and the package lives in the scratch folder.
  lxw_error closed = workbook_close(workbook);
  if (refused != LXW_NO_ERROR) return fail(could_not_build_sheet(lxw_strerror(refused)));
  if (closed != LXW_NO_ERROR) return fail(could_not_build_sheet(lxw_strerror(closed)));
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return fail(could_not_build_sheet("the package could not be read"));
  return bytes;
}

}  // namespace pelr::tabular
