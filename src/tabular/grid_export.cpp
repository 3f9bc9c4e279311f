/*
 * Turns a stored table into a CSV or XLSX file. export_table loads the grid through require_table,
 * looks up the titles of the matter's documents, builds rows of text from both and encodes them in
 * memory. Only then does write_export_file replace the target, so a failure in any earlier step
 * returns its error and leaves the path as it was.
 */
#include "tabular/grid_export.h"

#include <unordered_map>

#include "base/replace_file.h"
#include "host/scratch_folder.h"
#include "readmodel/document_queries.h"
#include "tabular/require_table.h"
#include "tabular/tabular_errors.h"

namespace pelr::tabular {

namespace {

bool needs_formula_guard(std::string_view field) {
  // Must come first: front() on an empty view is undefined.
  if (field.empty()) return false;
  switch (field.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

// The guard is added before the quoting test, so the apostrophe ends up inside the quotes. For
// example =A1,"x" holds a comma and is written as "'=A1,""x""", while -5 needs no quotes and is
// written as '-5.
void append_field(std::string& out, std::string_view field) {
  std::string text;
  if (needs_formula_guard(field)) text.push_back('\'');
  text.append(field);
  if (text.find_first_of(",\"\n\r") == std::string::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

std::string csv_bytes(const domain::tabular::ExportGrid& grid) {
  std::string out = "\xEF\xBB\xBF";
  for (const auto& row : grid) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out.push_back(',');
      append_field(out, row[i]);
    }
    out.append("\r\n");
  }
  return out;
}

Result<void> write_export_file(const std::filesystem::path& data_dir, const std::string& path,
                               const std::string& bytes) {
  auto replaced = base::replace_file(path, bytes, 0666, /*exact_mode=*/false,
                                     host::hidden_copy_records_dir(data_dir));
  if (replaced) return {};
  // This one step gets its own text; a failure at any other step is reported with the path and the
  // reason.
  if (replaced.error().step == base::ReplaceFileFailure::Step::kSpecialFile) {
    return fail(not_a_file(path));
  }
  return fail(could_not_write(path, replaced.error().reason()));
}

Result<void> export_table(const host::AppState& state, const Uuid& table_id, ExportFormat format,
                          const std::string& path) {
  auto grid = require_table(state.read_pool, table_id);
  if (!grid) return fail(std::move(grid.error()));
  auto documents = readmodel::list_documents_by_matter(state.read_pool, grid->table.matter_id);
  if (!documents) return fail(std::move(documents.error()));
  domain::tabular::DocumentTitles titles;
  for (const readmodel::Document& document : *documents) {
    titles.emplace(document.id, document.title);
  }
  domain::tabular::ExportGrid rows = domain::tabular::build_export_grid(*grid, titles);
  std::string bytes;
  // Every format other than kCsv takes the XLSX branch, so a new ExportFormat value needs its own
  // case here.
  if (format == ExportFormat::kCsv) {
    bytes = csv_bytes(rows);
  } else {
    auto xlsx = xlsx_bytes(rows, host::scratch_dir(state.data_dir));
    if (!xlsx) return fail(std::move(xlsx.error()));
    bytes = std::move(*xlsx);
  }
  return write_export_file(state.data_dir, path, bytes);
}

}  // namespace pelr::tabular

namespace pelr::json {

using pelr::tabular::ExportFormat;

const Enum<ExportFormat>& Codec<ExportFormat>::shape() {
  // These strings are the spellings of the format outside the program; renaming one changes what
  // callers must send.
  static const Enum<ExportFormat> e{{"csv", ExportFormat::kCsv}, {"xlsx", ExportFormat::kXlsx}};
  return e;
}

}  // namespace pelr::json
