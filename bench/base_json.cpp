// Reading and writing 10 MB of event-shaped JSON: as one document (parse to
// Value, write Value) and as one text per event through the typed tagged
// reader and writer, the way stored events are decoded and appended.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/json.h"

namespace {

struct CellExtracted {
  pelr::Uuid table_id;
  pelr::Uuid row_document_id;
  pelr::Uuid column_id;
  std::string value;
  std::optional<std::string> citation;
  std::uint32_t page = 0;
  pelr::UtcTime extracted_at;
};
struct ColumnRemoved {
  pelr::Uuid table_id;
  pelr::Uuid column_id;
};
using Event = std::variant<CellExtracted, ColumnRemoved>;

}  // namespace

template <>
struct pelr::json::Codec<Event> {
  static const TaggedEnum<Event>& shape() {
    static const TaggedEnum<Event> e{
        {.name = "TableEvent"},
        variant<CellExtracted>(
            "cellExtracted", "CellExtracted", field("table_id", &CellExtracted::table_id),
            field("row_document_id", &CellExtracted::row_document_id),
            field("column_id", &CellExtracted::column_id), field("value", &CellExtracted::value),
            field("citation", &CellExtracted::citation), field("page", &CellExtracted::page),
            field("extracted_at", &CellExtracted::extracted_at)),
        variant<ColumnRemoved>("columnRemoved", "ColumnRemoved",
                               field("table_id", &ColumnRemoved::table_id),
                               field("column_id", &ColumnRemoved::column_id))};
    return e;
  }
};

namespace {

constexpr std::size_t kTargetBytes = 10 * 1024 * 1024;

// About 10 MB of stored event texts, one per event.
const std::vector<std::string>& event_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    std::size_t total = 0;
    const pelr::Uuid table = pelr::Uuid::new_v4();
    for (std::uint32_t i = 0; total < kTargetBytes; ++i) {
      Event e;
      if (i % 10 == 9) {
        e = ColumnRemoved{table, pelr::Uuid::new_v4()};
      } else {
        e = CellExtracted{table,
                          pelr::Uuid::new_v4(),
                          pelr::Uuid::new_v4(),
                          "The agreement terminates on 31 December; notice \"in writing\" is "
                          "required.\nSee clause " +
                              std::to_string(i) + " — d\xc3\xa9j\xc3\xa0 vu.",
                          i % 3 == 0 ? std::nullopt : std::optional<std::string>("[1] p. 4"),
                          i % 400,
                          pelr::UtcTime::from_unix(1740820500 + i, (i % 7) * 250'000'000u)};
      }
      out.push_back(pelr::json::write(e));
      total += out.back().size();
    }
    return out;
  }();
  return texts;
}

// The same events as one array document.
const std::string& document() {
  static const std::string doc = [] {
    std::string out = "[";
    for (const std::string& t : event_texts()) {
      if (out.size() > 1) out += ',';
      out += t;
    }
    return out + "]";
  }();
  return doc;
}

void BM_ParseDocument(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto v = pelr::json::parse(doc);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state) {
  const std::string& doc = document();
  auto v = pelr::json::parse(doc);
  for (auto _ : state) {
    std::string out = pelr::json::write(*v);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_ReadEvents(benchmark::State& state) {
  const auto& texts = event_texts();
  for (auto _ : state) {
    for (const std::string& t : texts) {
      auto e = pelr::json::read_text<Event>(t);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
  state.counters["events"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_ReadEvents)->Unit(benchmark::kMillisecond);

void BM_WriteEvents(benchmark::State& state) {
  std::vector<Event> events;
  for (const std::string& t : event_texts()) events.push_back(*pelr::json::read_text<Event>(t));
  for (auto _ : state) {
    for (const Event& e : events) {
      std::string out = pelr::json::write(e);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_WriteEvents)->Unit(benchmark::kMillisecond);

}  // namespace
