// The roster's one read: `list_matters` answers every matter with its count of
// documents, as the JSON text the page receives. Its cost must grow no faster
// than the roster: measured at 1,000 and 5,000 matters, with 1.2 extracted
// documents per matter (6,000 at 5,000, each with twenty paragraphs of text,
// as a data room holds), seeded through the read model's own row updates.
//
// The goal is 50 ms at 5,000 matters. The baseline, in the same run: the
// bare statement over the same rows, every column read as text and nothing
// decoded or written, which is what any answer must at least cost.
//
// Each summary carries its flagged count. BM_ListMattersWithTables gives one
// matter in ten a comparison table of five columns over its documents, every
// answer citing its document, and times the listing with the counts in their
// memo (the application's read after a write: its own cache of the answer
// is dropped, the counts of unchanged matters are not); counter first_ms is
// the first listing of a launch that has no memo, which checks every quote.
// Goals: 100 ms at 5,000 and 300 ms at 20,000 matters.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/matters/matter_summaries.h"
#include "domain/stream_ids.h"
#include "read_model_seed.h"
#include "readmodel/matter_document_rows.h"
#include "readmodel/tabular_rows.h"

namespace {

namespace d = pelr::domain;
using pelr::UtcTime;
using pelr::Uuid;
using pelr::bench::stored;

// One comparison table of `matter` over `documents`: five columns, every
// answer citing its own document.
pelr::Result<void> seed_table(pelr::readmodel::RowWriter& rows, const Uuid& matter,
                              const std::vector<Uuid>& documents) {
  namespace tab = d::tabular;
  const Uuid table = Uuid::new_v4();
  const std::string stream = d::table_stream_id(table);
  std::vector<tab::TableEvent> events{tab::Created{matter, "Leases"}};
  std::vector<Uuid> columns;
  for (int c = 0; c < 5; ++c) {
    columns.push_back(Uuid::new_v4());
    events.push_back(
        tab::ColumnAdded{{columns.back(), "Term", "How long?", tab::ColumnFormat::kText}});
  }
  for (const Uuid& document : documents) {
    for (const Uuid& column : columns) {
      events.push_back(
          tab::CellExtracted{document, column, "five years",
                             d::citations::CitationRef{1, "[1]", document, pelr::bench::words(8)}});
    }
  }
  for (tab::TableEvent& event : events) {
    auto applied =
        pelr::readmodel::apply_table_event(rows, table, stored(stream, std::move(event)));
    if (!applied) return applied;
  }
  return {};
}

// `matters` matters and 1.2 documents per matter; one matter in ten with a
// table when `tables`.
std::unique_ptr<pelr::bench::SeededReadModel> seeded_roster(int matters, bool tables) {
  return std::make_unique<pelr::bench::SeededReadModel>(
      [matters, tables](pelr::readmodel::RowWriter& rows) -> pelr::Result<void> {
        const UtcTime opened = pelr::bench::seed_time();
        d::documents::TextOutcome text;
        for (std::uint32_t p = 0; p < 20; ++p)
          text.paragraphs.push_back({p / 4 + 1, p, "1.1", pelr::bench::words(60)});
        for (int m = 0; m < matters; ++m) {
          const Uuid matter = Uuid::new_v4();
          auto made = pelr::readmodel::apply_matter_event(
              rows, matter,
              stored<d::matters::MatterEvent>(
                  d::matter_stream_id(matter),
                  d::matters::MatterCreated{
                      matter,
                      "MAT-2025-" + std::to_string(m),
                      "Acquisition of Northwind Logistics, tranche " + std::to_string(m),
                      "Northwind Logistics Holdings Ltd",
                      d::matters::Jurisdiction::kIndia,
                      {d::matters::Jurisdiction::kIndia},
                      UtcTime::from_unix(opened.unix_seconds() + m, 0)}));
          if (!made) return made;
          // Six documents for every five matters.
          std::vector<Uuid> documents;
          for (int k = 0; k < (m % 5 == 0 ? 2 : 1); ++k) {
            const Uuid document = Uuid::new_v4();
            documents.push_back(document);
            const std::string stream = d::document_stream_id(document);
            auto attached = pelr::readmodel::apply_document_event(
                rows, stored<d::documents::DocumentEvent>(
                          stream, d::documents::Attached{document, matter, "Lease",
                                                         d::documents::DocumentKind::kPdf,
                                                         "Lease.pdf", 123456, opened}));
            if (!attached) return attached;
            auto extracted = pelr::readmodel::apply_document_event(
                rows, stored<d::documents::DocumentEvent>(
                          stream, d::documents::Extracted{document, {5, text, opened}, opened}));
            if (!extracted) return extracted;
          }
          if (tables && m % 10 == 0) {
            if (auto table = seed_table(rows, matter, documents); !table) return table;
          }
        }
        return {};
      });
}

const pelr::bench::SeededReadModel& roster(int matters, bool tables = false) {
  static std::map<std::pair<int, bool>, std::unique_ptr<pelr::bench::SeededReadModel>> made;
  auto& slot = made[{matters, tables}];
  if (!slot) slot = seeded_roster(matters, tables);
  return *slot;
}

void BM_ListMatters(benchmark::State& state) {
  const pelr::bench::SeededReadModel& seeded = roster(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto answer = pelr::documents::list_matter_summaries_json(seeded.pool());
    if (!answer) {
      state.SkipWithError(answer.error().message().c_str());
      return;
    }
    bytes = answer->size();
    benchmark::DoNotOptimize(answer->data());
  }
  state.counters["matters"] = static_cast<double>(state.range(0));
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListMatters)->Arg(1'000)->Arg(5'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListMattersWithTables(benchmark::State& state) {
  const pelr::bench::SeededReadModel& seeded = roster(static_cast<int>(state.range(0)), true);
  const auto first_started = std::chrono::steady_clock::now();
  auto first = pelr::documents::list_matter_summaries_json(seeded.pool());
  const double first_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first_started)
          .count();
  if (!first || first->find(R"("flaggedCitationCount":0)") == std::string::npos) {
    state.SkipWithError(first ? "no matter without flags" : first.error().message().c_str());
    return;
  }
  for (auto _ : state) {
    auto answer = pelr::documents::list_matter_summaries_json(seeded.pool());
    if (!answer || *answer != *first) {
      state.SkipWithError(answer ? "the listing changed" : answer.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(answer->data());
  }
  state.counters["matters"] = static_cast<double>(state.range(0));
  state.counters["first_ms"] = first_ms;
}
BENCHMARK(BM_ListMattersWithTables)
    ->Arg(5'000)
    ->Arg(20'000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BareMatterRows(benchmark::State& state) {
  const pelr::bench::SeededReadModel& seeded = roster(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto db = seeded.pool().acquire();
    if (!db) std::abort();
    auto rows = (*db)->prepare("SELECT * FROM matters ORDER BY opened_on DESC");
    if (!rows) std::abort();
    std::size_t bytes = 0;
    for (;;) {
      auto more = rows->step();
      if (!more || !*more) break;
      for (int c = 0; c < rows->column_count(); ++c) bytes += rows->column_text(c).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["matters"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_BareMatterRows)->Arg(1'000)->Arg(5'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
