// Reading a long chat thread with its citations checked: get_chat_thread on a
// 2,000-turn thread (1,000 answers, three citations each, over five cited
// documents of 300 paragraphs), which splits every answer, looks each cited
// document up once and checks every quote. Goal: 200 ms. The baseline in the
// same run is the thread query alone, so the difference is the citation work.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "base/json/codec.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "chat/chat_thread.h"
#include "domain/documents/extraction_json.h"
#include "readmodel/chat_queries.h"
#include "readmodel/database.h"
#include "readmodel/schema.h"
#include "readmodel/sql_values.h"

namespace {

namespace documents = pelr::domain::documents;
using pelr::Uuid;

constexpr int kTurns = 2000;
constexpr int kDocuments = 5;
constexpr int kParagraphs = 300;

std::string paragraph(int n) {
  return "Clause " + std::to_string(n) +
         ". The Tenant shall pay the Rent on each Quarter Day without deduction or set-off, "
         "and the Landlord may enter on giving forty-eight hours' written notice number " +
         std::to_string(n) + ", except in an emergency.";
}

void run(pelr::base::sqlite::Connection& db, std::string_view sql,
         std::initializer_list<pelr::readmodel::SqlValue> values) {
  auto statement = pelr::readmodel::prepare_bound(db, sql, values);
  if (!statement) throw std::runtime_error(statement.error().message());
  if (auto done = statement->step(); !done) throw std::runtime_error(done.error().message());
}

class Thread {
 public:
  Thread() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelr-bench-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    auto pool = pelr::readmodel::open_read_model_pool((folder_ / "read.sqlite3").string());
    if (!pool) throw std::runtime_error(pool.error().message());
    pool_.emplace(std::move(*pool));
    if (auto ready = pelr::readmodel::prepare_read_tables(*pool_); !ready) {
      throw std::runtime_error(ready.error().message());
    }
    auto db = pool_->acquire();
    if (!db) throw std::runtime_error(db.error().message());
    (*db)->execute("BEGIN").value();

    std::vector<std::string> ids;
    for (int d = 0; d < kDocuments; ++d) {
      ids.push_back(Uuid::new_v4().to_string());
      documents::TextOutcome text;
      for (int p = 0; p < kParagraphs; ++p) {
        text.paragraphs.push_back({.page = static_cast<std::uint32_t>(p / 10 + 1),
                                   .index = static_cast<std::uint32_t>(p),
                                   .text = paragraph(p)});
      }
      const std::string extraction =
          pelr::json::write(documents::Extraction{.page_count = 30, .outcome = text});
      run(**db, "INSERT INTO documents VALUES (?, ?, 'Lease', '\"pdf\"', 'Lease.pdf', 1, "
                "'2026-01-01T00:00:00+00:00', ?)",
          {std::string_view(ids.back()), std::string_view(matter_), std::string_view(extraction)});
    }
    for (int t = 0; t < kTurns; ++t) {
      const bool user = t % 2 == 0;
      std::string content;
      if (user) {
        content = "When may the landlord enter the premises under clause " + std::to_string(t) + "?";
      } else {
        const std::string& id = ids[static_cast<std::size_t>(t / 2 % kDocuments)];
        content = "Under the lease the landlord must give written notice [1], rent is paid "
                  "quarterly [2], and there is no break clause [3].\n\n<<<CITATIONS>>>\n1\t" +
                  id + "\tforty-eight hours' written notice number " + std::to_string(t % 300) +
                  "\n2\t" + id + "\tpay the Rent on each Quarter Day \u2026 without deduction" +
                  "\n3\t" + id + "\tthe Tenant may break the lease on six months' notice" +
                  "\n<<<END CITATIONS>>>";
      }
      const std::string id = Uuid::new_v4().to_string();
      run(**db,
          "INSERT INTO chat_messages VALUES (?, ?, ?, ?, '\"completed\"', NULL, NULL, NULL, '[]', "
          "'2026-01-01T00:00:00+00:00', ?)",
          {std::string_view(id), std::string_view(matter_),
           std::string_view(user ? "\"user\"" : "\"assistant\""), std::string_view(content),
           static_cast<std::int64_t>(t)});
    }
    (*db)->execute("COMMIT").value();
  }
  ~Thread() {
    pool_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const pelr::base::sqlite::Pool& pool() const { return *pool_; }
  Uuid matter() const { return *Uuid::parse(matter_); }

 private:
  std::filesystem::path folder_;
  std::optional<pelr::base::sqlite::Pool> pool_;
  std::string matter_ = Uuid::new_v4().to_string();
};

Thread& thread() {
  static Thread t;
  return t;
}

void BM_ThreadQueryOnly(benchmark::State& state) {
  Thread& t = thread();
  for (auto _ : state) {
    auto messages = pelr::readmodel::list_chat_messages(t.pool(), t.matter());
    if (!messages || messages->size() != kTurns) state.SkipWithError("bad thread");
    benchmark::DoNotOptimize(messages);
  }
}

void BM_GetChatThread(benchmark::State& state) {
  Thread& t = thread();
  for (auto _ : state) {
    auto messages = pelr::chat::get_chat_thread(t.pool(), t.matter());
    if (!messages || messages->size() != kTurns) state.SkipWithError("bad thread");
    benchmark::DoNotOptimize(messages);
  }
}

}  // namespace

BENCHMARK(BM_ThreadQueryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetChatThread)->Unit(benchmark::kMillisecond)->UseRealTime();
