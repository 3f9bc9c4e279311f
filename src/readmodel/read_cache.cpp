#include "readmodel/read_cache.h"

#include <algorithm>
#include <utility>

#include "base/present_copy.h"

namespace pelr::readmodel {

std::uint64_t ReadFrom::last_change(const base::sqlite::ChangeLog& log) const {
  switch (kind_) {
    case Kind::kTable:
      return log.last_change(table_);
    case Kind::kMembership:
      return log.last_membership_change(table_);
    case Kind::kGroup:
      break;
  }
  return log.last_change(table_, group_);
}

namespace {

bool changed_since(const std::vector<ReadFrom>& sources, std::uint64_t read_at,
                   const base::sqlite::ChangeLog& log) {
  return std::any_of(sources.begin(), sources.end(),
                     [&](const ReadFrom& source) { return source.last_change(log) > read_at; });
}

}  // namespace

Result<std::string> ReadCache::answer(const base::sqlite::Pool& pool, std::string_view key,
                                      std::initializer_list<ReadFrom> sources,
                                      const std::function<Result<std::string>()>& read) {
  // Taken before the read starts: a commit that lands during the read is
  // numbered after it, so what the read saw is never kept as newer than it is.
  const std::uint64_t read_at = pool.commits();
  {
    std::lock_guard lock(mutex_);
    for (auto kept = answers_.begin(); kept != answers_.end(); ++kept) {
      if (kept->key != key) continue;
      if (changed_since(kept->sources, kept->read_at, pool.changes())) {
        answers_.erase(kept);
        break;
      }
      answers_.splice(answers_.begin(), answers_, kept);
      return base::present_copy(answers_.front().answer);
    }
  }
  Result<std::string> fresh = read();
  if (!fresh) return fresh;
  Kept kept{std::string(key), std::vector<ReadFrom>(sources), read_at, {}};
  if (changed_since(kept.sources, read_at, pool.changes())) return fresh;
  kept.answer = base::present_copy(*fresh);
  std::lock_guard lock(mutex_);
  // An overlapping call may have kept the same key meanwhile.
  answers_.remove_if([key](const Kept& other) { return other.key == key; });
  answers_.push_front(std::move(kept));
  if (answers_.size() > kMaxAnswers) answers_.pop_back();
  return fresh;
}

}  // namespace pelr::readmodel
