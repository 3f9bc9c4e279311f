#pragma once

// A read-model database in a folder of its own for the listing benchmarks,
// filled through the read model's own row updates in one transaction and
// removed with the object; and the pieces its fillers share.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "readmodel/database.h"
#include "readmodel/row_writer.h"
#include "readmodel/schema.h"
#include "store/records.h"

namespace pelr::bench {

// When the seeded records were opened, attached and read.
inline UtcTime seed_time() {
  return *UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00.250Z");
}

// `count` words of a lease's text.
inline std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += i % 7 == 0 ? "Lessee " : "shall ";
  return text;
}

template <class Event>
store::StoredEvent<Event> stored(std::string stream, Event data) {
  return {.id = Uuid::new_v4(),
          .stream_id = std::move(stream),
          .version = 1,
          .name = "bench",
          .data = std::move(data),
          .created_utc = seed_time()};
}

class SeededReadModel {
 public:
  // Calls `fill(rows)` inside one transaction; aborts when anything fails.
  template <class Fill>
  explicit SeededReadModel(Fill&& fill) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelr-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    auto pool = readmodel::open_read_model_pool((dir_ / "pellarion.sqlite3").string());
    if (!pool || !readmodel::prepare_read_tables(*pool)) std::abort();
    pool_ = std::make_unique<base::sqlite::Pool>(std::move(*pool));
    auto db = pool_->acquire();
    if (!db) std::abort();
    readmodel::RowWriter rows(**db);
    if (!rows.atomically([&]() -> Result<void> { return fill(rows); })) std::abort();
  }
  SeededReadModel(const SeededReadModel&) = delete;
  SeededReadModel& operator=(const SeededReadModel&) = delete;
  ~SeededReadModel() {
    pool_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const base::sqlite::Pool& pool() const { return *pool_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<base::sqlite::Pool> pool_;
};

}  // namespace pelr::bench
