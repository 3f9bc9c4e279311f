#pragma once

// `ChangeLog`: which rows the commits through one pool changed, coarsely. Each
// commit is numbered (1, 2, ...), and the log keeps, for each table, the
// number of the last commit that changed a row of it; for a table whose rows
// are grouped by a column (watch()), also the last commit that changed a row of
// each group, and the last that added a row, removed one or moved one between
// groups. A reader that noted commits() before it read knows its rows are still
// current while the matching last_* stays at or below that number.
//
//   log->watch("documents", 1);               // column 1 is matter_id
//   std::uint64_t at = log->commits();        // then read the rows
//   ...
//   bool stale = log->last_change("documents", matter_id) > at;
//
// The numbers err only towards "changed": a commit in which the connection saw
// no row change (a schema change, a table emptied without row hooks) counts as
// changing everything; a transaction that touches many groups of a table
// counts as changing the whole table; past kMaxGroups groups of a table its
// groups are forgotten and the table counts as changed as a whole. The log learns of changes only
// through connections opened with it (connection.h): a write from elsewhere is unseen.
//
// Thread-safe: every member may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace pelr::base::sqlite {

class ChangeLog {
 public:
  // A transaction touching more groups of one table than this counts as
  // changing the whole table.
  static constexpr std::size_t kMaxGroupsPerCommit = 64;
  // Groups remembered per table; past this they are forgotten (see above).
  static constexpr std::size_t kMaxGroups = 4096;

  // What one connection's open transaction has changed so far.
  struct Pending {
    std::set<std::string, std::less<>> tables;      // any row changed
    std::set<std::string, std::less<>> membership;  // rows added, removed or moved
    std::set<std::string, std::less<>> whole;       // changes in no known group
    // The groups changed, per table, until the table joins `whole`.
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> groups;
    bool empty() const { return tables.empty(); }
    void clear() { *this = Pending{}; }
  };

  // From now on, changes to `table` are also noted per value of its column at
  // `column` (0-based, as SQLite numbers a row's columns). Call again after a
  // schema change that moves the column.
  void watch(std::string table, int column);
  // The watched column of `table`, if any.
  std::optional<int> watched_column(std::string_view table) const;

  // Counts one commit whose changes are `changes`.
  void record(const Pending& changes);

  // How many commits were counted so far.
  std::uint64_t commits() const;
  // The number of the last commit that changed any row of `table`.
  std::uint64_t last_change(std::string_view table) const;
  // The last commit that added, removed or moved a row between groups of `table`.
  std::uint64_t last_membership_change(std::string_view table) const;
  // The last commit that changed a row of `table` in `group`.
  std::uint64_t last_change(std::string_view table, std::string_view group) const;

 private:
  struct Table {
    std::uint64_t any = 0;
    std::uint64_t membership = 0;
    std::uint64_t whole = 0;  // the floor of every group's number
    std::map<std::string, std::uint64_t, std::less<>> groups;
  };

  mutable std::mutex mutex_;  // guards every member below
  std::uint64_t commits_ = 0;
  std::uint64_t everything_ = 0;  // the last commit that counts as changing every table
  std::map<std::string, Table, std::less<>> tables_;
  std::map<std::string, int, std::less<>> watched_;
};

}  // namespace pelr::base::sqlite
