#include "base/sqlite/connection.h"

// Debian's SQLite is built with the hook that shows a changed row's values
// before the change (SQLITE_ENABLE_PREUPDATE_HOOK); its header declares that
// hook only when told so.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <limits>
#include <optional>
#include <string>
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
  std::shared_ptr<ChangeLog> changes;
  ChangeLog::Pending pending;
  bool checkpoint = true;

  // Called before each row of a table of the database is inserted, updated or
  // deleted (a temporary table is this connection's own, and not noted).
  static void before_row_change(void* self, sqlite3* db, int op, const char* schema,
                                const char* table, sqlite3_int64, sqlite3_int64) {
    if (std::string_view(schema) != "main") return;
    auto* hook = static_cast<CommitHook*>(self);
    ChangeLog::Pending& pending = hook->pending;
    const std::string_view name(table);
    if (!pending.tables.contains(name)) pending.tables.emplace(name);
    if (op != SQLITE_UPDATE && !pending.membership.contains(name)) {
      pending.membership.emplace(name);
    }
    if (pending.whole.contains(name)) return;
    const std::optional<int> column = hook->changes->watched_column(name);
    std::optional<std::string> before;
    std::optional<std::string> after;
    if (column) {
      if (op != SQLITE_INSERT) before = group_of(db, *column, sqlite3_preupdate_old);
      if (op != SQLITE_DELETE) after = group_of(db, *column, sqlite3_preupdate_new);
    }
    if (!column || (op != SQLITE_INSERT && !before) || (op != SQLITE_DELETE && !after)) {
      pending.whole.emplace(name);
      if (auto groups = pending.groups.find(name); groups != pending.groups.end()) {
        pending.groups.erase(groups);
      }
      return;
    }
    if (op == SQLITE_UPDATE && *before != *after) pending.membership.emplace(name);
    auto groups = pending.groups.find(name);
    if (groups == pending.groups.end())
      groups = pending.groups.try_emplace(std::string(name)).first;
    if (before) groups->second.insert(std::move(*before));
    if (after) groups->second.insert(std::move(*after));
    if (groups->second.size() > ChangeLog::kMaxGroupsPerCommit) {
      pending.groups.erase(groups);
      pending.whole.emplace(name);
    }
  }

  // The text of column `column` of the row being changed, read by `read`
  // (SQLite's old or new value); none when it cannot be read.
  static std::optional<std::string> group_of(sqlite3* db, int column,
                                             int (*read)(sqlite3*, int, sqlite3_value**)) {
    if (column >= sqlite3_preupdate_count(db)) return std::nullopt;
    sqlite3_value* value = nullptr;
    if (read(db, column, &value) != SQLITE_OK || value == nullptr) return std::nullopt;
    const unsigned char* text = sqlite3_value_text(value);
    if (text == nullptr) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_value_bytes(value)));
  }

  // A change of every row of `table`, as if each had been noted on its own
  // without a group.
  void note_whole_table(std::string_view table) {
    if (!pending.tables.contains(table)) pending.tables.emplace(table);
    if (!pending.membership.contains(table)) pending.membership.emplace(table);
    if (!pending.whole.contains(table)) pending.whole.emplace(table);
    if (auto groups = pending.groups.find(table); groups != pending.groups.end()) {
      pending.groups.erase(groups);
    }
  }

  static void after_rollback(void* self) { static_cast<CommitHook*>(self)->pending.clear(); }

  // Called after each commit, once its write lock is released: from then on
  // every other connection reads what it wrote.
  static int after_commit(void* self, sqlite3* db, const char* name, int log_pages) {
    auto* hook = static_cast<CommitHook*>(self);
    hook->changes->record(hook->pending);
    hook->pending.clear();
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
  Result<void> durability =
      connection.execute(options.synchronous == Synchronous::kFull ? "PRAGMA synchronous=FULL"
                                                                   : "PRAGMA synchronous=NORMAL");
  if (!durability) return durability;
  return connection.execute("PRAGMA journal_size_limit=" + std::to_string(kJournalSizeLimitBytes));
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
  connection.damage_ = options.damage;
  if (code != SQLITE_OK) return fail(as_open_failure(connection.failure(code)));
  Result<void> ready = set_up(connection, db, options);
  if (!ready) return fail(as_open_failure(ready.error()));
  if (options.changes) {
    connection.hook_ = std::make_unique<CommitHook>(CommitHook{.changes = options.changes});
    sqlite3_preupdate_hook(db, &CommitHook::before_row_change, connection.hook_.get());
    sqlite3_rollback_hook(db, &CommitHook::after_rollback, connection.hook_.get());
    sqlite3_wal_hook(db, &CommitHook::after_commit, connection.hook_.get());
  }
  return connection;
}

Connection::Connection(sqlite3* db) : db_(db) {}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      damage_(std::move(other.damage_)),
      hook_(std::move(other.hook_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    damage_ = std::move(other.damage_);
    hook_ = std::move(other.hook_);
  }
  return *this;
}

Error Connection::failure(int code) const {
  Error error = sqlite_error(db_, code);
  if (damage_) damage_->note(error);
  return error;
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
    if (code != SQLITE_OK) return fail(failure(code));
    Statement statement(raw, damage_.get());
    for (;;) {
      Result<bool> row = statement.step();
      if (!row) return fail(row.error());
      if (!*row) break;
    }
    rest = tail;
  }
  return {};
}

Result<void> Connection::delete_all_rows(std::string_view table) {
  std::string name = "\"";
  for (char c : table) {
    name += c;
    if (c == '"') name += '"';
  }
  name += '"';
  {
    // An empty table is left alone: emptying it would still rewrite its root.
    Result<Statement> any = prepare("SELECT 1 FROM " + name + " LIMIT 1");
    if (!any) return fail(any.error());
    Result<bool> row = any->step();
    if (!row) return fail(row.error());
    if (!*row) return {};
  }
  const std::string sql = "DELETE FROM " + name;
  if (!hook_) return execute(sql);
  // Noted first: outside a transaction the statement commits before it
  // returns. A statement that fails is rolled back, and the note with it.
  hook_->note_whole_table(table);
  sqlite3_preupdate_hook(db_, nullptr, nullptr);
  Result<void> deleted = execute(sql);
  sqlite3_preupdate_hook(db_, &CommitHook::before_row_change, hook_.get());
  return deleted;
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
  if (code != SQLITE_OK) return fail(failure(code));
  Statement statement(raw, damage_.get());
  std::string_view rest(tail, sql.data() + sql.size() - tail);
  if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    return fail(SqliteError::kFailed, "only one SQL statement can be prepared at a time",
                SqliteCode{0});
  }
  return statement;
}

Result<bool> Connection::checkpoint(CheckpointMode mode) {
  const int sqlite_mode =
      mode == CheckpointMode::kTruncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
  int log_frames = 0;
  int copied_frames = 0;
  const int code =
      sqlite3_wal_checkpoint_v2(db_, nullptr, sqlite_mode, &log_frames, &copied_frames);
  if (code == SQLITE_BUSY) return false;
  if (code != SQLITE_OK) return fail(failure(code));
  return copied_frames == log_frames;
}

void Connection::interrupt() {
  sqlite3_interrupt(db_);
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
