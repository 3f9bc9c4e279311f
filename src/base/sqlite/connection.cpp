#include "base/sqlite/connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <limits>
#include <utility>

namespace pelr::base::sqlite {

namespace {

// SQLite creates files with mode 0644 less the umask. Creating the empty file
// first makes it 0600; SQLite gives the -wal and -shm files the mode of the
// database file.
void create_private_file(const std::string& path) {
  if (path.empty() || path == ":memory:") return;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // EEXIST keeps an existing file as it is; any other failure is left for SQLite
  // to report with its own message.
  if (fd >= 0) ::close(fd);
}

// Whatever went wrong while opening, the caller learns that the database did not open.
Error as_open_failure(const Error& error) {
  const SqliteCode* code = error.payload<SqliteCode>();
  return Error(SqliteError::kCannotOpen, error.message(), code ? *code : SqliteCode{0});
}

// SQLite takes statement lengths as int.
Result<int> text_length(std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return fail(SqliteError::kFailed, "the SQL text is too long", SqliteCode{0});
  }
  return static_cast<int>(sql.size());
}

// SQLite's own hook checkpoints a write-ahead log of this many pages; a hook
// of ours replaces it, so it checkpoints as that one does.
constexpr int kAutoCheckpointPages = 1000;

}  // namespace

struct Connection::CommitHook {
  std::shared_ptr<std::atomic<std::uint64_t>> commits;
  bool checkpoint = true;

  // Called after each commit, once its write lock is released: from then on
  // every other connection reads what it wrote.
  static int after_commit(void* self, sqlite3* db, const char* name, int log_pages) {
    auto* hook = static_cast<CommitHook*>(self);
    hook->commits->fetch_add(1, std::memory_order_acq_rel);
    if (hook->checkpoint && log_pages >= kAutoCheckpointPages) sqlite3_wal_checkpoint(db, name);
    return SQLITE_OK;
  }
};

namespace {

Result<void> set_up(Connection& connection, sqlite3* db, const ConnectionOptions& options) {
  sqlite3_extended_result_codes(db, 1);
  int code = sqlite3_busy_timeout(db, static_cast<int>(options.busy_timeout.count()));
  if (code != SQLITE_OK) return fail(sqlite_error(db, code));
  Result<Statement> mode = connection.prepare("PRAGMA journal_mode=WAL");
  if (!mode) return fail(mode.error());
  Result<bool> row = mode->step();
  if (!row) return fail(row.error());
  if (!*row || mode->column_text(0) != "wal") {
    return fail(SqliteError::kCannotOpen, "the database cannot use write-ahead logging",
                SqliteCode{0});
  }
  return connection.execute(options.synchronous == Synchronous::kFull
                                ? "PRAGMA synchronous=FULL"
                                : "PRAGMA synchronous=NORMAL");
}

}  // namespace

Result<Connection> Connection::open(const std::string& path, const ConnectionOptions& options) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (options.create) {
    flags |= SQLITE_OPEN_CREATE;
    create_private_file(path);
  }
  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  Connection connection(db);  // closes the handle on every failure below
  if (code != SQLITE_OK) return fail(as_open_failure(sqlite_error(db, code)));
  Result<void> ready = set_up(connection, db, options);
  if (!ready) return fail(as_open_failure(ready.error()));
  if (options.commits) {
    connection.hook_ = std::make_unique<CommitHook>(CommitHook{.commits = options.commits});
    sqlite3_wal_hook(db, &CommitHook::after_commit, connection.hook_.get());
  }
  return connection;
}

Connection::Connection(sqlite3* db) : db_(db) {}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), hook_(std::move(other.hook_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    hook_ = std::move(other.hook_);
  }
  return *this;
}

Connection::~Connection() {
  sqlite3_close_v2(db_);
}

Result<void> Connection::execute(std::string_view sql) {
  Result<int> length = text_length(sql);
  if (!length) return fail(length.error());
  const char* rest = sql.data();
  const char* end = sql.data() + sql.size();
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int code = sqlite3_prepare_v2(db_, rest, static_cast<int>(end - rest), &raw, &tail);
    if (code != SQLITE_OK) return fail(sqlite_error(db_, code));
    Statement statement(raw);
    for (;;) {
      Result<bool> row = statement.step();
      if (!row) return fail(row.error());
      if (!*row) break;
    }
    rest = tail;
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  return prepare_with_flags(sql, 0);
}

Result<Statement> Connection::prepare_persistent(std::string_view sql) {
  return prepare_with_flags(sql, SQLITE_PREPARE_PERSISTENT);
}

Result<Statement> Connection::prepare_with_flags(std::string_view sql, unsigned flags) {
  Result<int> length = text_length(sql);
  if (!length) return fail(length.error());
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int code = sqlite3_prepare_v3(db_, sql.data(), *length, flags, &raw, &tail);
  if (code != SQLITE_OK) return fail(sqlite_error(db_, code));
  Statement statement(raw);
  std::string_view rest(tail, sql.data() + sql.size() - tail);
  if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    return fail(SqliteError::kFailed, "only one SQL statement can be prepared at a time",
                SqliteCode{0});
  }
  return statement;
}

void Connection::set_auto_checkpoint(bool on) {
  if (hook_) {
    hook_->checkpoint = on;
  } else {
    sqlite3_wal_autocheckpoint(db_, on ? kAutoCheckpointPages : 0);
  }
}

bool Connection::in_transaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

std::int64_t Connection::last_insert_rowid() const {
  return sqlite3_last_insert_rowid(db_);
}

std::int64_t Connection::changes() const {
  return sqlite3_changes64(db_);
}

}  // namespace pelr::base::sqlite
