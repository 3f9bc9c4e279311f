#pragma once

// `ReadCache`: the JSON answers of a few large reads (the roster, a data
// room's documents), kept while nothing has been written to the read-model
// database since they were read. The screens read them again on every visit
// and after every change anywhere; reading and writing 5,000 rows again costs
// tens of milliseconds each time, handing back the kept text a fraction of one.
//
//   ReadCache cache;
//   auto json = cache.answer(pool, "list_matters", [&] { return list(pool); });
//
// Any commit through the pool (base/sqlite/pool.h) drops every kept answer,
// whatever it changed: the cache never needs to know which rows an answer
// depends on, and a database written only through that pool never yields an
// answer older than the last commit made before the call. A failed read is
// passed on and not kept. At most kMaxAnswers answers are kept, the least
// recently used going first.
//
// Thread-safe: calls may overlap; a read runs outside the cache's lock, so two
// overlapping calls for one key may both read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "base/sqlite/pool.h"

namespace pelr::readmodel {

class ReadCache {
 public:
  static constexpr std::size_t kMaxAnswers = 8;

  // The answer under `key`: the kept one when no commit went through `pool`
  // since it was read, else what `read` gives now (kept when it succeeds).
  Result<std::string> answer(const base::sqlite::Pool& pool, std::string_view key,
                             const std::function<Result<std::string>()>& read);

 private:
  std::mutex mutex_;           // guards the two members below
  std::uint64_t commits_ = 0;  // the pool's count the kept answers were read at
  std::list<std::pair<std::string, std::string>> answers_;  // key and answer, most recent first
};

}  // namespace pelr::readmodel
