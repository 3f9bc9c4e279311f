#include "base/sqlite/file_check.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <memory>

#include "base/sqlite/error.h"

namespace pelr::base::sqlite {

namespace {

// A "file:" URI naming `path` exactly: every byte but the unreserved ones and
// "/" is percent-encoded, so a "?", "#" or "%" in a folder name stays a name.
std::string immutable_uri(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    uri += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
  }
  return uri + "?immutable=1";
}

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

}  // namespace

Result<void> check_database_file(const std::string& path) {
  sqlite3* raw = nullptr;
  int code = sqlite3_open_v2(immutable_uri(path).c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, CloseDatabase> db(raw);
  if (code != SQLITE_OK) return fail(sqlite_error(raw, code));
  sqlite3_extended_result_codes(raw, 1);
  // Preparing reads and parses the whole schema; stepping walks its table.
  sqlite3_stmt* raw_statement = nullptr;
  code = sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_schema", -1, &raw_statement, nullptr);
  std::unique_ptr<sqlite3_stmt, Finalize> statement(raw_statement);
  if (code == SQLITE_OK) code = sqlite3_step(raw_statement);
  if (code != SQLITE_OK && code != SQLITE_ROW) return fail(sqlite_error(raw, code));
  return {};
}

}  // namespace pelr::base::sqlite
