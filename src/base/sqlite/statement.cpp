/*
 * Drives one prepared statement: values are bound, step() moves from row to row, the column
 * readers look at the current row through the same handle, and reset() starts over. Failing result
 * codes become Error values carrying the connection's message. Only step() also passes its failure
 * to the damage note. The handle has a single owner, so a move leaves null behind, and finalizing
 * null does nothing.
 */
#include "base/sqlite/statement.h"

#include <sqlite3.h>

#include <utility>

#include "base/sqlite/damage_note.h"
#include "base/sqlite/error.h"

namespace pelr::base::sqlite {

Statement::Statement(sqlite3_stmt* statement, DamageNote* damage)
    : statement_(statement), damage_(damage) {}

Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      damage_(other.damage_),
      column_names_(std::exchange(other.column_names_, {})) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The old statement must be finalized before its handle is overwritten, or it would leak and
    // keep its connection from closing fully. The self-assignment test above keeps this from
    // destroying the very handle being moved.
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
    damage_ = other.damage_;
    column_names_ = std::exchange(other.column_names_, {});
  }
  return *this;
}

Statement::~Statement() {
  sqlite3_finalize(statement_);
}

// Shared by all the binders. The message is read from the connection straight away, because a
// later call on the same connection may replace it.
Result<void> Statement::check_bind(int code) {
  if (code != SQLITE_OK) return fail(sqlite_error(sqlite3_db_handle(statement_), code));
  return {};
}

Result<void> Statement::bind_int64(int index, std::int64_t value) {
  return check_bind(sqlite3_bind_int64(statement_, index, value));
}

Result<void> Statement::bind_double(int index, double value) {
  return check_bind(sqlite3_bind_double(statement_, index, value));
}

Result<void> Statement::bind_text(int index, std::string_view value) {
  return check_bind(sqlite3_bind_text64(statement_, index, value.data(), value.size(),
                                        SQLITE_TRANSIENT, SQLITE_UTF8));
}

// SQLITE_STATIC makes SQLite keep the caller's pointer, where SQLITE_TRANSIENT in bind_text makes
// it take its own copy before returning.
Result<void> Statement::bind_text_unowned(int index, std::string_view value) {
  return check_bind(sqlite3_bind_text64(statement_, index, value.data(), value.size(),
                                        SQLITE_STATIC, SQLITE_UTF8));
}

Result<void> Statement::bind_blob(int index, std::span<const std::uint8_t> value) {
  // A null pointer would bind NULL instead of an empty blob.
  static constexpr std::uint8_t kEmpty = 0;
  const void* data = value.empty() ? &kEmpty : value.data();
  return check_bind(sqlite3_bind_blob64(statement_, index, data, value.size(), SQLITE_TRANSIENT));
}

Result<void> Statement::bind_null(int index) {
  return check_bind(sqlite3_bind_null(statement_, index));
}

Result<bool> Statement::step() {
  // A text without any statement acts like one that finishes at once without rows.
  if (statement_ == nullptr) return false;
  int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  Error error = sqlite_error(sqlite3_db_handle(statement_), code);
  // The note may call its listener right here, before the caller sees the error. It comes before
  // the return because the error is moved away there.
  if (damage_ != nullptr) damage_->note(error);
  return fail(std::move(error));
}

void Statement::reset() {
  // sqlite3_reset repeats the error of a failed step, which step() has reported.
  sqlite3_reset(statement_);
  column_names_.clear();
}

void Statement::clear_bindings() {
  sqlite3_clear_bindings(statement_);
}

int Statement::column_count() const {
  return sqlite3_column_count(statement_);
}

// SQLite gives null for a column out of range or when memory runs out, and a std::string must not
// be built from null.
std::string Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(statement_, column);
  return name != nullptr ? name : "";
}

// Names are compared byte for byte, case included, and the first match wins: if columns 0 and 2
// are both called "id", the result is 0. A statement without result columns leaves the cache empty
// and finds nothing.
std::optional<int> Statement::column_index(std::string_view name) const {
  if (column_names_.empty()) {
    const int count = column_count();
    column_names_.reserve(static_cast<std::size_t>(count));
    for (int column = 0; column < count; ++column) column_names_.push_back(column_name(column));
  }
  for (std::size_t column = 0; column < column_names_.size(); ++column) {
    if (column_names_[column] == name) return static_cast<int>(column);
  }
  return std::nullopt;
}

// Ask for the type before reading the value: once a reader has made SQLite convert the column, the
// type it reports is undefined.
ColumnType Statement::column_type(int column) const {
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
      return ColumnType::kInteger;
    case SQLITE_FLOAT:
      return ColumnType::kFloat;
    case SQLITE_TEXT:
      return ColumnType::kText;
    case SQLITE_BLOB:
      return ColumnType::kBlob;
    default:
      return ColumnType::kNull;
  }
}

std::int64_t Statement::column_int64(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double Statement::column_double(int column) const {
  return sqlite3_column_double(statement_, column);
}

std::string Statement::column_text(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  // Bytes are read after the text so they count the text's length, NULs included.
  int size = sqlite3_column_bytes(statement_, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

// The view points into memory that SQLite owns for the current row. As in column_text, the length
// is asked for after the text, since fetching the text may convert the value and change its size.
std::string_view Statement::column_text_view(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  int size = sqlite3_column_bytes(statement_, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

std::vector<std::uint8_t> Statement::column_blob(int column) const {
  const void* data = sqlite3_column_blob(statement_, column);
  int size = sqlite3_column_bytes(statement_, column);
  // SQLite returns null for a blob of length zero as well as for NULL, so both come out as an
  // empty vector.
  if (data == nullptr) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

}  // namespace pelr::base::sqlite
