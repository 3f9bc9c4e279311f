// The roster's one read: `list_matters` answers every matter with its count of
// documents, as the JSON text the page receives. Its cost must grow no faster
// than the roster: measured at 1,000 and 5,000 matters, with 1.2 extracted
// documents per matter (6,000 at 5,000, each with twenty paragraphs of text,
// as a data room holds), seeded through the read model's own row updates.
//
// The goal is 50 ms at 5,000 matters. The baseline, in the same run: the
// bare statement over the same rows, every column read as text and nothing
// decoded or written, which is what any answer must at least cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "documents/matters/matter_summaries.h"
#include "domain/stream_ids.h"
#include "read_model_seed.h"
#include "readmodel/matter_document_rows.h"

namespace {

namespace d = pelr::domain;
using pelr::UtcTime;
using pelr::Uuid;
using pelr::bench::stored;

// `matters` matters and 1.2 documents per matter.
std::unique_ptr<pelr::bench::SeededReadModel> seeded_roster(int matters) {
  return std::make_unique<pelr::bench::SeededReadModel>(
      [matters](pelr::readmodel::RowWriter& rows) -> pelr::Result<void> {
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
          for (int k = 0; k < (m % 5 == 0 ? 2 : 1); ++k) {
            const Uuid document = Uuid::new_v4();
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
        }
        return {};
      });
}

const pelr::bench::SeededReadModel& roster(int matters) {
  static std::map<int, std::unique_ptr<pelr::bench::SeededReadModel>> made;
  auto& slot = made[matters];
  if (!slot) slot = seeded_roster(matters);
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
