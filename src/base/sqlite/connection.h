#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/sqlite/change_log.h"
#include "base/sqlite/damage_note.h"
#include "base/sqlite/error.h"
#include "base/sqlite/statement.h"

struct sqlite3;

namespace pelr::base::sqlite {

// How durably a commit reaches the disk in WAL mode. kFull survives a power cut
// once the commit has returned; kNormal may lose the last commits on a power cut
// (never on a crash of the program), which suits data that is rebuilt anyway.
enum class Synchronous { kFull, kNormal };

// The size a write-ahead log is cut back to once it has been copied into the
// database file and starts over (SQLite's journal_size_limit, set on every
// connection): a log that once held a long run of writes (a rebuild, a large
// import) does not keep that size on disk for the rest of the file's life.
// Just above the log that one cycle of automatic checkpoints fills (1,000
// pages of 4 KiB), so the usual cycle is never cut.
inline constexpr std::int64_t kJournalSizeLimitBytes = std::int64_t{4} << 20;

// How a checkpoint copies the write-ahead log into the database file.
//   kPassive   copies what it can without waiting for anyone: frames that a
//              reader still needs, or written meanwhile, stay in the log
//   kTruncate  waits (the busy timeout) for the writer and for every reader
//              of the log, copies all of it and empties the log file; other
//              writers wait for it meanwhile
enum class CheckpointMode { kPassive, kTruncate };

struct ConnectionOptions {
  // Create the database file when it is missing, readable and writable by its
  // owner only (its journal files inherit that mode).
  bool create = true;
  Synchronous synchronous = Synchronous::kFull;
  // How long a statement waits for another connection's lock before failing
  // with kBusy.
  std::chrono::milliseconds busy_timeout = std::chrono::seconds(5);
  // When set, records every transaction this connection commits, with the
  // tables and groups of rows it changed (change_log.h), each once the commit
  // is visible to the other connections. The connection keeps the log alive.
  // Its checkpoints are SQLite's automatic ones either way (see
  // set_auto_checkpoint).
  std::shared_ptr<ChangeLog> changes;
  // When set, told of every failure of this connection and its statements
  // that is damage in the file (damage_note.h), opening included. The
  // connection keeps the note alive.
  std::shared_ptr<DamageNote> damage;
};

// One open SQLite database connection in WAL journal mode. Owns its handle and
// closes it when destroyed (an open transaction is then rolled back).
//
// A Connection is used by one thread at a time; hand it between threads only
// whole, with its statements finished. Failures are SqliteError values carrying
// SQLite's message.
class Connection {
 public:
  static Result<Connection> open(const std::string& path, const ConnectionOptions& options);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  ~Connection();

  // Runs every statement of `sql` in order, without parameters, discarding rows.
  Result<void> execute(std::string_view sql);

  // Prepares exactly one statement; text after it other than white space and
  // ";" is refused so that no statement is silently ignored.
  Result<Statement> prepare(std::string_view sql);
  // The same for a statement that is kept and run many times (a cache of
  // prepared statements): SQLite then places it outside its short-lived memory.
  Result<Statement> prepare_persistent(std::string_view sql);

  // Deletes every row of `table` (a table of the main database, named by the
  // program, never by its input) as "DELETE FROM" would, triggers included
  // (their own writes go unnoted), and notes the table as changed whole in the
  // change log; an empty table is left as it is, unwritten.
  // SQLite empties a table by freeing its pages only while no row-change hook
  // is set; with the change log's hook it would delete row by row, rewriting
  // every page of the table and its indexes, so the hook is off meanwhile.
  Result<void> delete_all_rows(std::string_view table);

  // Copies the write-ahead log into the database file. True when the whole
  // log was copied (and, for kTruncate, the log file emptied); false when
  // another connection held what the checkpoint needed past the busy timeout,
  // or ran a checkpoint itself: what was copied stays copied. Fails with the
  // SQL layer's error ("interrupted" after interrupt()).
  Result<bool> checkpoint(CheckpointMode mode);

  // Makes what this connection runs now, or starts next, stop at its next
  // step with SQLite's "interrupted" error. The one member another thread may
  // call while this connection is in use; never after it is destroyed.
  void interrupt();

  // Whether a commit that leaves the write-ahead log at SQLite's automatic
  // size (1,000 pages) checkpoints it; on when opened. Use this, never the
  // wal_autocheckpoint pragma, which would also end the count of commits.
  void set_auto_checkpoint(bool on);

  // True while a transaction is open (BEGIN without COMMIT or ROLLBACK yet).
  bool in_transaction() const;

  std::int64_t last_insert_rowid() const;
  // Rows changed by the most recent INSERT, UPDATE or DELETE.
  std::int64_t changes() const;

 private:
  explicit Connection(sqlite3* db);
  Result<Statement> prepare_with_flags(std::string_view sql, unsigned flags);
  // The error of result `code` of this connection, told to the damage note.
  Error failure(int code) const;
  struct CommitHook;

  sqlite3* db_;
  std::shared_ptr<DamageNote> damage_;
  // What the hooks note changes in (none without a log); on the heap, so the
  // address SQLite holds stays put when the connection moves.
  std::unique_ptr<CommitHook> hook_;
};

}  // namespace pelr::base::sqlite
