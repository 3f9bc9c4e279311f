// The Documents tab's read: `list_documents` answers every document of a
// matter with its latest extraction, paragraphs included, as the JSON text
// the page receives. Measured for a data room of 1,000 and 5,000 documents in
// one matter, each extracted (four paragraphs, about a kilobyte of JSON, as
// the scale run's files give), seeded through the read model's own row
// updates.
//
// The answer copies each stored extraction in unread; the baseline, in the
// same run, decodes every row whole and writes it again, which gives the
// same bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/json/codec.h"
#include "documents/document_commands/document_json.h"
#include "documents/document_commands/document_queries.h"
#include "domain/stream_ids.h"
#include "read_model_seed.h"
#include "readmodel/document_queries.h"
#include "readmodel/matter_document_rows.h"

namespace {

namespace d = pelr::domain;
using pelr::UtcTime;
using pelr::Uuid;
using pelr::bench::stored;

// One matter with `documents` extracted documents.
class DataRoom {
 public:
  explicit DataRoom(int documents)
      : seeded_([this, documents](pelr::readmodel::RowWriter& rows) -> pelr::Result<void> {
          const UtcTime opened = pelr::bench::seed_time();
          d::documents::TextOutcome text;
          for (std::uint32_t p = 0; p < 4; ++p)
            text.paragraphs.push_back({1, p, "1.1", pelr::bench::words(30)});
          for (int n = 0; n < documents; ++n) {
            const Uuid document = Uuid::new_v4();
            const std::string stream = d::document_stream_id(document);
            auto attached = pelr::readmodel::apply_document_event(
                rows,
                stored<d::documents::DocumentEvent>(
                    stream, d::documents::Attached{
                                document, matter_, "File.pdf", d::documents::DocumentKind::kPdf,
                                "File " + std::to_string(n) + ".pdf", 123456,
                                UtcTime::from_unix(opened.unix_seconds() + n, 0)}));
            if (!attached) return attached;
            auto extracted = pelr::readmodel::apply_document_event(
                rows, stored<d::documents::DocumentEvent>(
                          stream, d::documents::Extracted{document, {1, text, opened}, opened}));
            if (!extracted) return extracted;
          }
          return {};
        }) {}

  const pelr::base::sqlite::Pool& pool() const { return seeded_.pool(); }
  const Uuid& matter() const { return matter_; }

 private:
  Uuid matter_ = Uuid::new_v4();  // set before the seeding reads it
  pelr::bench::SeededReadModel seeded_;
};

const DataRoom& room(int documents) {
  static std::map<int, std::unique_ptr<DataRoom>> made;
  auto& slot = made[documents];
  if (!slot) slot = std::make_unique<DataRoom>(documents);
  return *slot;
}

template <class Answer>
void run(benchmark::State& state, Answer answer) {
  const DataRoom& seeded = room(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    pelr::Result<std::string> text = answer(seeded);
    if (!text) {
      state.SkipWithError(text.error().message().c_str());
      return;
    }
    bytes = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  state.counters["documents"] = static_cast<double>(state.range(0));
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

void BM_ListDocuments(benchmark::State& state) {
  run(state, [](const DataRoom& seeded) {
    return pelr::documents::list_documents_json(seeded.pool(), seeded.matter());
  });
}
BENCHMARK(BM_ListDocuments)->Arg(1'000)->Arg(5'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListDocumentsDecodedWhole(benchmark::State& state) {
  run(state, [](const DataRoom& seeded) -> pelr::Result<std::string> {
    auto documents = pelr::readmodel::list_documents_by_matter(seeded.pool(), seeded.matter());
    if (!documents) return std::unexpected(std::move(documents.error()));
    return pelr::json::write(*documents);
  });
}
BENCHMARK(BM_ListDocumentsDecodedWhole)
    ->Arg(1'000)
    ->Arg(5'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
