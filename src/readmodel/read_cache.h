#pragma once

// `ReadCache`: the JSON answers of a few large reads (the roster, a data
// room's documents), kept while nothing they were read from has been written
// to the read-model database since. The screens read them again on every visit
// and after every change anywhere; reading and writing 20,000 rows again costs
// a large part of a second each time, handing back the kept text a fraction of
// one.
//
//   ReadCache cache;
//   auto json = cache.answer(pool, "list_matters",
//                            {ReadFrom::table("matters"), ReadFrom::membership("documents")},
//                            [&] { return list(pool); });
//
// Each answer names what it is read from (`ReadFrom`), and is dropped once a
// commit through the pool (base/sqlite/pool.h) changes any of it, as the pool's
// change log tells: a commit elsewhere (a chat turn, a table run, another
// matter's documents) leaves it kept. The log errs only towards "changed"
// (change_log.h), so a database written only through that pool never yields an
// answer older than the last commit that changed what it names, made before the
// call. A source that names a group of a table the pool does not watch counts
// any change of that table. A failed read is passed on and not kept, nor is one
// during which such a commit lands. At most kMaxAnswers answers are kept, the
// least recently used going first.
//
// Thread-safe: calls may overlap; a read runs outside the cache's lock, so two
// overlapping calls for one key may both read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/sqlite/pool.h"

namespace pelr::readmodel {

// Rows an answer is read from.
class ReadFrom {
 public:
  // Every row of `table`: any change drops the answer.
  static ReadFrom table(std::string table) { return {Kind::kTable, std::move(table), {}}; }
  // Only which rows `table` holds in each group (counts): an added, removed or
  // moved row drops the answer, a changed value does not.
  static ReadFrom membership(std::string table) {
    return {Kind::kMembership, std::move(table), {}};
  }
  // The rows of `table` in `group` of its watched column (base/sqlite/change_log.h).
  static ReadFrom group(std::string table, std::string group) {
    return {Kind::kGroup, std::move(table), std::move(group)};
  }

  // The number of the last commit that changed these rows.
  std::uint64_t last_change(const base::sqlite::ChangeLog& log) const;

 private:
  enum class Kind { kTable, kMembership, kGroup };
  ReadFrom(Kind kind, std::string table, std::string group)
      : kind_(kind), table_(std::move(table)), group_(std::move(group)) {}

  Kind kind_;
  std::string table_;
  std::string group_;
};

class ReadCache {
 public:
  static constexpr std::size_t kMaxAnswers = 8;

  // The answer under `key`: the kept one when no commit through `pool` changed
  // what `sources` name since it was read, else what `read` gives now (kept
  // when it succeeds). One key is always read from the same sources.
  Result<std::string> answer(const base::sqlite::Pool& pool, std::string_view key,
                             std::initializer_list<ReadFrom> sources,
                             const std::function<Result<std::string>()>& read);

 private:
  struct Kept {
    std::string key;
    std::vector<ReadFrom> sources;
    std::uint64_t read_at;  // the pool's commit count before the read
    std::string answer;
  };

  std::mutex mutex_;         // guards answers_
  std::list<Kept> answers_;  // most recent first
};

}  // namespace pelr::readmodel
