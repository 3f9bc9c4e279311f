// The rebuild of every read table from the event log, which runs at every
// launch: its cost must follow the size of the log and stay small.
//
// The log is seeded once per size through the real event store with a mix like
// a busy workspace: per matter, its own events, ten documents attached and
// extracted (twenty paragraphs each), a forty-turn chat, a table of five
// columns over the ten documents (two events per cell), a draft of six written
// sections and a workflow. Reported: events applied per second, and the peak
// growth of the resident size during one rebuild.
//
// The baseline, in the same run: a plain copy of the same event rows, read in one
// query and inserted one by one into a fresh database with the read model's
// settings (WAL, synchronous=NORMAL) in one transaction. The rebuild's rate read
// as a share of the copy's is what the replay costs beyond moving the bytes.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/sqlite/pool.h"
#include "documents_peak_memory.h"
#include "domain/chat/chat_event.h"
#include "domain/documents/document_event.h"
#include "domain/drafting/draft_event.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "domain/tabular/table_event.h"
#include "domain/workflows/workflow_event.h"
#include "readmodel/database.h"
#include "readmodel/rebuild.h"
#include "readmodel/schema.h"
#include "store/event_store.h"

namespace {

namespace d = pelr::domain;
using pelr::UtcTime;
using pelr::Uuid;

constexpr int kDocumentsPerMatter = 10;
constexpr int kColumnsPerTable = 5;
constexpr int kTurnsPerMatter = 40;
constexpr int kSectionsPerDraft = 6;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelr-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

template <class Codec>
void append(pelr::store::SqlEventStore& store, const std::string& stream,
            std::vector<typename Codec::Event> events) {
  std::vector<pelr::store::NewEvent<typename Codec::Event>> batch;
  for (auto& event : events) {
    batch.push_back(pelr::store::build_event_envelope<Codec>(Uuid::new_v4(), std::nullopt,
                                                             std::nullopt, std::move(event)));
  }
  auto stored = pelr::store::append_to_stream<Codec>(
      store, stream, pelr::store::ExpectedVersion::no_stream(), std::move(batch));
  if (!stored) throw std::runtime_error(stored.error().message());
}

std::string words(std::size_t length) {
  static const std::string kText =
      "The Tenant shall pay the Rent on each Quarter Day without deduction or set-off, and "
      "shall keep the Premises in good and substantial repair throughout the Term. ";
  std::string out;
  while (out.size() < length) out += kText;
  out.resize(length);
  return out;
}

// One matter and everything around it; the number of events appended.
std::uint64_t seed_matter(pelr::store::SqlEventStore& store) {
  const UtcTime now = UtcTime::now();
  std::uint64_t appended = 0;
  const Uuid matter = Uuid::new_v4();
  append<d::matters::MatterEventCodec>(
      store, d::matter_stream_id(matter),
      {d::matters::MatterCreated{matter,
                                 "MAT-2025-001",
                                 "Acquisition",
                                 "Client",
                                 d::matters::Jurisdiction::kEnglandAndWales,
                                 {d::matters::Jurisdiction::kEnglandAndWales},
                                 now},
       d::matters::DirectoryTrusted{"/home/lawyer/Matters/Acquisition", now},
       d::matters::DetailsEdited{"Acquisition of Nimbus",
                                 "Client",
                                 d::matters::Jurisdiction::kEnglandAndWales,
                                 {d::matters::Jurisdiction::kEnglandAndWales},
                                 now}});
  appended += 3;

  std::vector<Uuid> documents;
  for (int i = 0; i < kDocumentsPerMatter; ++i) {
    const Uuid document = Uuid::new_v4();
    documents.push_back(document);
    d::documents::TextOutcome text;
    for (std::uint32_t p = 0; p < 20; ++p)
      text.paragraphs.push_back({p / 4 + 1, p, "1.1", words(400)});
    append<d::documents::DocumentEventCodec>(
        store, d::document_stream_id(document),
        {d::documents::Attached{document, matter, "Lease", d::documents::DocumentKind::kPdf,
                                "Lease.pdf", 123456, now},
         d::documents::Extracted{document, {5, text, now}, now}});
    appended += 2;
  }

  std::vector<d::chat::ChatEvent> turns;
  for (int i = 0; i < kTurnsPerMatter; ++i) {
    const bool user = i % 2 == 0;
    turns.push_back(d::chat::TurnAppended{
        Uuid::new_v4(), user ? d::chat::ChatRole::kUser : d::chat::ChatRole::kAssistant,
        words(user ? 120 : 1200), d::chat::TurnStatus::kCompleted,
        user ? std::nullopt : std::optional<std::string>("anthropic"),
        user ? std::nullopt : std::optional<std::string>("claude"), std::nullopt, now});
  }
  append<d::chat::ChatEventCodec>(store, d::chat_stream_id(matter), std::move(turns));
  appended += kTurnsPerMatter;

  std::vector<d::tabular::TableEvent> table{d::tabular::Created{matter, "Leases"}};
  std::vector<d::tabular::TabularColumn> columns;
  for (int c = 0; c < kColumnsPerTable; ++c) {
    columns.push_back(
        {Uuid::new_v4(), "Break clause", words(200), d::tabular::ColumnFormat::kText});
    table.push_back(d::tabular::ColumnAdded{columns.back()});
  }
  for (const Uuid& document : documents) {
    for (const auto& column : columns) {
      table.push_back(d::tabular::CellStarted{document, column.id});
      table.push_back(
          d::tabular::CellExtracted{document, column.id, words(80),
                                    d::citations::CitationRef{1, "[1]", document, words(60)}});
    }
  }
  appended += table.size();
  append<d::tabular::TableEventCodec>(store, d::table_stream_id(Uuid::new_v4()), std::move(table));

  std::vector<d::drafting::DraftEvent> draft{d::drafting::Created{matter, "Lease"},
                                             d::drafting::BriefSet{words(300)}};
  for (int s = 0; s < kSectionsPerDraft; ++s) {
    const Uuid section = Uuid::new_v4();
    draft.push_back(d::drafting::SectionAdded{{section, "Rent", words(150)}});
    draft.push_back(d::drafting::SectionStarted{section});
    draft.push_back(d::drafting::SectionDrafted{section, words(1500)});
  }
  appended += draft.size();
  append<d::drafting::DraftEventCodec>(store, d::draft_stream_id(Uuid::new_v4()), std::move(draft));

  append<d::workflows::WorkflowEventCodec>(
      store, d::workflow_stream_id(Uuid::new_v4()),
      {d::workflows::Created{"Lease review", words(500)}, d::workflows::ColumnsSet{columns}});
  appended += 2;
  return appended;
}

struct Workspace {
  TempFolder folder;
  std::shared_ptr<pelr::store::SqlEventStore> store;
  std::unique_ptr<pelr::base::sqlite::Pool> pool;
  std::uint64_t events = 0;
};

// The seeded workspace of at least `events` events, made once per size.
Workspace& workspace(std::uint64_t events) {
  static std::map<std::uint64_t, std::unique_ptr<Workspace>> made;
  std::unique_ptr<Workspace>& w = made[events];
  if (w) return *w;
  w = std::make_unique<Workspace>();
  auto store = pelr::store::open_event_store(
      "sqlite://" + w->folder.file("pellarion-events.sqlite3") + "?mode=rwc", "pellarion",
      pelr::store::kBroadcastCapacity);
  if (!store) throw std::runtime_error(store.error().message());
  w->store = *store;
  while (w->events < events) w->events += seed_matter(*w->store);
  auto pool = pelr::readmodel::open_read_model_pool(w->folder.file("pellarion.sqlite3"));
  if (!pool) throw std::runtime_error(pool.error().message());
  w->pool = std::make_unique<pelr::base::sqlite::Pool>(*pool);
  if (auto prepared = pelr::readmodel::prepare_read_tables(*w->pool); !prepared) {
    throw std::runtime_error(prepared.error().message());
  }
  return *w;
}

void BM_RebuildFromLog(benchmark::State& state) {
  Workspace& w = workspace(static_cast<std::uint64_t>(state.range(0)));
  std::uint64_t applied = 0;
  for (auto _ : state) {
    auto rebuilt = pelr::readmodel::rebuild_projections(*w.store, *w.pool);
    if (!rebuilt) {
      state.SkipWithError(rebuilt.error().message().c_str());
      return;
    }
    applied = *rebuilt;
  }
  state.counters["events"] = static_cast<double>(applied);
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(applied) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = pelr::bench::peak_extra_mib(
      [&] { benchmark::DoNotOptimize(pelr::readmodel::rebuild_projections(*w.store, *w.pool)); });
}
// Copies every event row of the workspace's log into a fresh database; the
// number of rows copied.
std::uint64_t copy_rows(const Workspace& w, const std::string& target) {
  std::filesystem::remove(target);
  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  sqlite3_open_v2(w.folder.file("pellarion-events.sqlite3").c_str(), &from, SQLITE_OPEN_READONLY,
                  nullptr);
  sqlite3_open(target.c_str(), &to);
  sqlite3_exec(to, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
  sqlite3_exec(to,
               "CREATE TABLE events (id TEXT PRIMARY KEY, correlation_id TEXT, causation_id "
               "TEXT, stream_id TEXT NOT NULL, version INTEGER NOT NULL, name TEXT NOT NULL, "
               "data TEXT NOT NULL, metadata TEXT, created_utc TEXT NOT NULL)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  sqlite3_prepare_v2(from,
                     "SELECT id, correlation_id, causation_id, stream_id, version, name, data, "
                     "metadata, created_utc FROM pellarion_events",
                     -1, &read, nullptr);
  sqlite3_prepare_v2(to, "INSERT INTO events VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &write,
                     nullptr);
  sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);
  std::uint64_t copied = 0;
  while (sqlite3_step(read) == SQLITE_ROW) {
    for (int c = 0; c < 9; ++c) {
      if (sqlite3_column_type(read, c) == SQLITE_NULL) {
        sqlite3_bind_null(write, c + 1);
      } else if (c == 4) {
        sqlite3_bind_int64(write, c + 1, sqlite3_column_int64(read, c));
      } else {
        sqlite3_bind_text(write, c + 1, reinterpret_cast<const char*>(sqlite3_column_text(read, c)),
                          sqlite3_column_bytes(read, c), SQLITE_TRANSIENT);
      }
    }
    sqlite3_step(write);
    sqlite3_reset(write);
    ++copied;
  }
  sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(read);
  sqlite3_finalize(write);
  sqlite3_close(from);
  sqlite3_close(to);
  return copied;
}

void BM_PlainCopyOfLog(benchmark::State& state) {
  Workspace& w = workspace(static_cast<std::uint64_t>(state.range(0)));
  const std::string target = w.folder.file("copy.sqlite3");
  std::uint64_t copied = 0;
  for (auto _ : state) copied = copy_rows(w, target);
  state.counters["events"] = static_cast<double>(copied);
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(copied) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCopyOfLog)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK(BM_RebuildFromLog)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
