#include "readmodel/flagged_citations.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/sqlite/transaction.h"
#include "domain/tabular/table_event.h"
#include "readmodel/review_cells.h"
#include "readmodel/sql_values.h"
#include "store/list.h"
#include "store/read.h"

namespace pelr::readmodel {

namespace {

namespace sqlite = base::sqlite;
using domain::citations::VerificationStatus;

constexpr Uuid kInputsNamespace{Uuid::Bytes{0xf1, 0xa9, 0x9e, 0xd0, 0xc1, 0x7e, 0x4c, 0x0e, 0x8a,
                                            0x5e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
// The listing's first line names the rule, so that a change of the rule
// changes every key and no count of the old rule is taken for the new one.
constexpr std::string_view kRuleLine = "review rows read not-found, rule 1\n";
constexpr std::string_view kTablePrefix = "table-";

// What one matter's count depends on.
struct MatterInputs {
  std::vector<std::pair<std::string, std::int64_t>> tables;  // id, applied events
  std::string documents;  // "document {id} {extraction event or -}\n", attachment order
};
// By matter id; only matters that have tables.
using InputsByMatter = std::map<std::string, MatterInputs, std::less<>>;

struct Remembered {
  std::string inputs;
  std::uint32_t flagged = 0;
};

struct WorkedOut {
  std::string matter_id;
  std::string inputs;
  std::uint32_t flagged = 0;
};

std::string inputs_key(MatterInputs& inputs) {
  std::sort(inputs.tables.begin(), inputs.tables.end());
  std::string listing(kRuleLine);
  for (const auto& [id, applied] : inputs.tables) {
    listing += "table " + id + " " + std::to_string(applied) + "\n";
  }
  listing += inputs.documents;
  return Uuid::new_v5(kInputsNamespace, listing).to_string();
}

std::string text_at(const sqlite::Statement& row, int column) {
  return row.column_type(column) == sqlite::ColumnType::kNull ? std::string("-")
                                                              : row.column_text(column);
}

// Every table's inputs, or those of one matter's tables.
Result<InputsByMatter> read_tables(sqlite::Connection& db, const std::string* matter_id) {
  auto rows =
      matter_id ? prepare_bound(db,
                                "SELECT matter_id, id, applied_events FROM tabular_tables "
                                "WHERE matter_id = ?",
                                {*matter_id})
                : prepare_bound(db, "SELECT matter_id, id, applied_events FROM tabular_tables", {});
  if (!rows) return fail(std::move(rows.error()));
  InputsByMatter inputs;
  for (;;) {
    Result<bool> row = rows->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return inputs;
    inputs[rows->column_text(0)].tables.emplace_back(rows->column_text(1), rows->column_int64(2));
  }
}

// The documents of the matters in `inputs`, in attachment order, from the
// index alone: their extractions' texts are never read.
Result<void> read_documents(sqlite::Connection& db, const std::string* matter_id,
                            InputsByMatter& inputs) {
  auto rows = matter_id ? prepare_bound(db,
                                        "SELECT matter_id, id, extraction_event FROM documents "
                                        "WHERE matter_id = ? ORDER BY matter_id, attached_at, id",
                                        {*matter_id})
                        : prepare_bound(db,
                                        "SELECT matter_id, id, extraction_event FROM documents "
                                        "ORDER BY matter_id, attached_at, id",
                                        {});
  if (!rows) return fail(std::move(rows.error()));
  for (;;) {
    Result<bool> row = rows->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return {};
    auto matter = inputs.find(rows->column_text_view(0));
    if (matter == inputs.end()) continue;
    matter->second.documents += "document " + rows->column_text(1) + " " + text_at(*rows, 2) + "\n";
  }
}

Result<std::map<std::string, Remembered, std::less<>>> read_memo(sqlite::Connection& db,
                                                                 const std::string* matter_id) {
  auto rows =
      matter_id
          ? prepare_bound(db,
                          "SELECT matter_id, inputs, flagged FROM "
                          "flagged_citation_counts WHERE matter_id = ?",
                          {*matter_id})
          : prepare_bound(db, "SELECT matter_id, inputs, flagged FROM flagged_citation_counts", {});
  if (!rows) return fail(std::move(rows.error()));
  std::map<std::string, Remembered, std::less<>> memo;
  for (;;) {
    Result<bool> row = rows->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return memo;
    const std::int64_t flagged = rows->column_int64(2);
    if (flagged < 0 || flagged > std::numeric_limits<std::uint32_t>::max()) continue;
    memo[rows->column_text(0)] =
        Remembered{rows->column_text(1), static_cast<std::uint32_t>(flagged)};
  }
}

// The inputs of the matters that have tables (all of them, or the one named),
// keyed, with what the memo holds for them.
struct Known {
  InputsByMatter inputs;
  std::map<std::string, std::string, std::less<>> keys;
  std::map<std::string, Remembered, std::less<>> memo;
};

Result<Known> read_known(sqlite::Connection& db, const std::string* matter_id) {
  Known known;
  auto inputs = read_tables(db, matter_id);
  if (!inputs) return fail(std::move(inputs.error()));
  known.inputs = std::move(*inputs);
  if (known.inputs.empty()) return known;
  if (auto documents = read_documents(db, matter_id, known.inputs); !documents) {
    return fail(std::move(documents.error()));
  }
  for (auto& [matter, inputs_of] : known.inputs) known.keys[matter] = inputs_key(inputs_of);
  auto memo = read_memo(db, matter_id);
  if (!memo) return fail(std::move(memo.error()));
  known.memo = std::move(*memo);
  return known;
}

Result<std::uint32_t> work_out(sqlite::Connection& db, std::string_view matter_text) {
  auto matter_id = Uuid::parse(matter_text);
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto cells = list_review_cells(db, *matter_id);
  if (!cells) return fail(std::move(cells.error()));
  const auto flagged =
      std::ranges::count(*cells, VerificationStatus::kNotFound, &ReviewCell::verification);
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(flagged, std::numeric_limits<std::uint32_t>::max()));
}

// How long remembering waits for another writer (a rebuild's group, a
// command's rows) before it gives up; the count is then worked out again
// next time.
constexpr int kRememberWaitMs = 1000;

// Keeps the counts worked out; on any failure nothing is kept. The
// connection's own wait for locks is put back after.
void remember(sqlite::Connection& db, const std::vector<WorkedOut>& worked) {
  if (worked.empty()) return;
  std::int64_t waited = 0;
  {
    auto timeout = prepare_bound(db, "PRAGMA busy_timeout", {});
    if (!timeout) return;
    Result<bool> read = timeout->step();
    if (!read || !*read) return;
    waited = timeout->column_int64(0);
  }
  if (!db.execute("PRAGMA busy_timeout = " + std::to_string(kRememberWaitMs))) return;
  {
    auto transaction = sqlite::Transaction::begin(db, sqlite::TransactionMode::kImmediate);
    bool written = transaction.has_value();
    for (std::size_t i = 0; written && i < worked.size(); ++i) {
      auto insert = prepare_bound(
          db,
          "INSERT OR REPLACE INTO flagged_citation_counts "
          "(matter_id, inputs, flagged) VALUES (?, ?, ?)",
          {worked[i].matter_id, worked[i].inputs, static_cast<std::int64_t>(worked[i].flagged)});
      written = insert && insert->step();
    }
    if (written) (void)transaction->commit();
  }
  (void)db.execute("PRAGMA busy_timeout = " + std::to_string(waited));
}

// The counts of the matters with tables (all, or the one named), from the
// memo where it holds their inputs, else worked out; all in one read.
Result<FlaggedCounts> count_on(sqlite::Connection& db, const std::string* matter_id) {
  std::vector<WorkedOut> worked;
  FlaggedCounts counts;
  {
    auto transaction = sqlite::Transaction::begin(db);
    if (!transaction) return fail(std::move(transaction.error()));
    auto known = read_known(db, matter_id);
    if (!known) return fail(std::move(known.error()));
    for (const auto& [matter, key] : known->keys) {
      auto kept = known->memo.find(matter);
      if (kept != known->memo.end() && kept->second.inputs == key) {
        counts[matter] = kept->second.flagged;
        continue;
      }
      auto flagged = work_out(db, matter);
      if (!flagged) return fail(std::move(flagged.error()));
      counts[matter] = *flagged;
      worked.push_back(WorkedOut{matter, key, *flagged});
    }
    // Only read: nothing to commit.
    (void)transaction->rollback();
  }
  remember(db, worked);
  return counts;
}

// Whether the table rows on `db` are the fold of the event log's table
// streams, as the store's heads and the rows' counts show (see the header);
// false when anything cannot be shown, a failure to read included.
bool tables_are_the_logs(const InputsByMatter& inputs, const store::SqlEventStore& store) {
  std::map<std::string, std::int64_t, std::less<>> applied;
  for (const auto& [matter, inputs_of] : inputs) {
    for (const auto& [id, count] : inputs_of.tables) applied.emplace(id, count);
  }
  auto heads =
      store::read_streams(store, store::StreamsReadFilter::id_prefix(std::string(kTablePrefix)));
  if (!heads) return false;
  std::size_t with_row = 0;
  for (const store::StreamInfo& head : *heads) {
    // The prefix is matched without regard to case: the rebuild refuses any
    // other spelling, and so must this.
    if (!head.id.starts_with(kTablePrefix)) return false;
    const std::string_view id = std::string_view(head.id).substr(kTablePrefix.size());
    auto parsed = Uuid::parse(id);
    if (!parsed || parsed->to_string() != id) return false;
    auto row = applied.find(id);
    if (row != applied.end()) {
      // Versions count from 0: a stream of n events ends at n - 1.
      if (row->second != std::int64_t{head.last_version} + 1) return false;
      ++with_row;
      continue;
    }
    auto last = store::read_stream<domain::tabular::TableEventCodec>(
        store, head.id, store::StreamReadRange::between(head.last_version, head.last_version));
    if (!last || last->size() != 1) return false;
    if (!std::holds_alternative<domain::tabular::Deleted>(last->front().data)) return false;
  }
  // A row whose stream the log does not hold is no fold of it.
  return with_row == applied.size();
}

}  // namespace

Result<std::uint32_t> count_flagged_citations(const base::sqlite::Pool& pool,
                                              const Uuid& matter_id) {
  auto db = pool.acquire();
  if (!db) return fail(std::move(db.error()));
  const std::string id = matter_id.to_string();
  auto counts = count_on(**db, &id);
  if (!counts) return fail(std::move(counts.error()));
  auto count = counts->find(id);
  return count == counts->end() ? 0 : count->second;
}

Result<FlaggedCounts> count_flagged_citations_per_matter(const base::sqlite::Pool& pool) {
  auto db = pool.acquire();
  if (!db) return fail(std::move(db.error()));
  return count_on(**db, nullptr);
}

Result<void> read_flagged_count_memo(const base::sqlite::Pool& pool) {
  Result<sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(std::move(db.error()));
  if (auto memo = read_memo(**db, nullptr); !memo) return fail(std::move(memo.error()));
  return {};
}

Result<std::optional<FlaggedCounts>> recall_flagged_citations(const base::sqlite::Pool& pool,
                                                              const store::SqlEventStore& store) {
  auto db = pool.acquire();
  if (!db) return fail(std::move(db.error()));
  auto transaction = sqlite::Transaction::begin(**db);
  if (!transaction) return fail(std::move(transaction.error()));
  auto known = read_known(**db, nullptr);
  if (!known) return fail(std::move(known.error()));
  if (!tables_are_the_logs(known->inputs, store)) return std::optional<FlaggedCounts>();
  FlaggedCounts counts;
  for (const auto& [matter, key] : known->keys) {
    auto kept = known->memo.find(matter);
    if (kept == known->memo.end() || kept->second.inputs != key) {
      return std::optional<FlaggedCounts>();
    }
    counts[matter] = kept->second.flagged;
  }
  (void)transaction->rollback();
  return std::optional<FlaggedCounts>(std::move(counts));
}

}  // namespace pelr::readmodel
