#include "tabular/grid_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <unordered_map>

#include "readmodel/document_queries.h"
#include "tabular/require_table.h"
#include "tabular/tabular_errors.h"

namespace pelr::tabular {

namespace {

namespace fs = std::filesystem;

bool needs_formula_guard(std::string_view field) {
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

std::string os_reason(int error) {
  return std::system_category().message(error);
}

// Writes all of `bytes` to `fd` and flushes them to disk; errno on failure.
int write_all(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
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

Result<void> write_export_file(const std::string& path, const std::string& bytes) {
  const fs::path target(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // A fresh name beside the target, created with the ordinary mode (the
  // umask applies) so the renamed file has the permissions a plain create
  // would give it.
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    std::string name(".");
    name.append(target.filename().string()).append(".tmp-");
    name.append(Uuid::new_v4().to_string(), 0, 8);
    temporary = folder / name;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(could_not_write(path, os_reason(errno)));
  int error = write_all(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return fail(could_not_write(path, os_reason(error)));
  }
  return {};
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
  if (format == ExportFormat::kCsv) {
    bytes = csv_bytes(rows);
  } else {
    auto xlsx = xlsx_bytes(rows);
    if (!xlsx) return fail(std::move(xlsx.error()));
    bytes = std::move(*xlsx);
  }
  return write_export_file(path, bytes);
}

}  // namespace pelr::tabular

namespace pelr::json {

using pelr::tabular::ExportFormat;

const Enum<ExportFormat>& Codec<ExportFormat>::shape() {
  static const Enum<ExportFormat> e{{"csv", ExportFormat::kCsv}, {"xlsx", ExportFormat::kXlsx}};
  return e;
}

}  // namespace pelr::json
