/*
 * Stamps every table and group a commit touched with that commit's number, and answers each query
 * with the highest number that could apply. A stamp is combined with the broader floors above it,
 * so 0 means no recorded commit touched those rows. One mutex held through each call keeps readers
 * from seeing a half-recorded commit.
 */
#include "base/sqlite/change_log.h"

#include <algorithm>

namespace pelr::base::sqlite {

void ChangeLog::watch(std::string table, int column) {
  std::lock_guard lock(mutex_);
  watched_.insert_or_assign(std::move(table), column);
}

std::optional<int> ChangeLog::watched_column(std::string_view table) const {
  std::lock_guard lock(mutex_);
  auto found = watched_.find(table);
  if (found == watched_.end()) return std::nullopt;
  return found->second;
}

void ChangeLog::record(const Pending& changes) {
  std::lock_guard lock(mutex_);
  const std::uint64_t n = ++commits_;
  if (changes.empty()) {
    everything_ = n;
    return;
  }
  for (const std::string& name : changes.tables) tables_[name].any = n;
  for (const std::string& name : changes.membership) tables_[name].membership = n;
  for (const std::string& name : changes.whole) tables_[name].whole = n;
  for (const auto& [name, groups] : changes.groups) {
    Table& table = tables_[name];
    // Each group already reads as n through this floor, so storing them singly would add nothing.
    if (table.whole == n) continue;
    for (const std::string& group : groups) {
      // Only a new name can overflow the map: with 4096 groups held, a known one is still
      // restamped, while another clears them all.
      if (table.groups.size() >= kMaxGroups && !table.groups.contains(group)) {
        // Forgetting the groups is safe once the table's own number covers them.
        table.groups.clear();
        table.whole = n;
        break;
      }
      table.groups.insert_or_assign(group, n);
    }
  }
}

std::uint64_t ChangeLog::commits() const {
  std::lock_guard lock(mutex_);
  return commits_;
}

std::uint64_t ChangeLog::last_change(std::string_view table) const {
  std::lock_guard lock(mutex_);
  auto found = tables_.find(table);
  return std::max(everything_, found == tables_.end() ? 0 : found->second.any);
}

std::uint64_t ChangeLog::last_membership_change(std::string_view table) const {
  std::lock_guard lock(mutex_);
  auto found = tables_.find(table);
  return std::max(everything_, found == tables_.end() ? 0 : found->second.membership);
}

std::uint64_t ChangeLog::last_change(std::string_view table, std::string_view group) const {
  std::lock_guard lock(mutex_);
  auto found = tables_.find(table);
  if (found == tables_.end()) return everything_;
  auto in_group = found->second.groups.find(group);
  // If commit 9 cleared the groups, one last changed at 4 is not found and reads as 9, too high
  // but never too low.
  return std::max({everything_, found->second.whole,
                   in_group == found->second.groups.end() ? 0 : in_group->second});
}

}  // namespace pelr::base::sqlite
