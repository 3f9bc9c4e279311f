#include "readmodel/read_cache.h"

namespace pelr::readmodel {

Result<std::string> ReadCache::answer(const base::sqlite::Pool& pool, std::string_view key,
                                      const std::function<Result<std::string>()>& read) {
  // Taken before the read starts: a commit that lands during the read moves the
  // count on, so what the read saw is never kept under a count it does not match.
  const std::uint64_t commits = pool.commits();
  {
    std::lock_guard lock(mutex_);
    if (commits != commits_) {
      answers_.clear();
      commits_ = commits;
    }
    for (auto kept = answers_.begin(); kept != answers_.end(); ++kept) {
      if (kept->first != key) continue;
      answers_.splice(answers_.begin(), answers_, kept);
      return answers_.front().second;
    }
  }
  Result<std::string> fresh = read();
  if (!fresh) return fresh;
  std::lock_guard lock(mutex_);
  if (commits != commits_) return fresh;
  // An overlapping call may have kept the same key meanwhile.
  answers_.remove_if([key](const auto& kept) { return kept.first == key; });
  answers_.emplace_front(std::string(key), *fresh);
  if (answers_.size() > kMaxAnswers) answers_.pop_back();
  return fresh;
}

}  // namespace pelr::readmodel
