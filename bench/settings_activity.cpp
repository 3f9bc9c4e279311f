// The activity list reads every event of every matter, document, draft and
// chat stream on each call, then keeps the newest 200: the cap bounds the
// answer, not the work. Reported: list_activity over a data room of one
// matter with 500, 2,000 and 5,000 documents, each attached and read (two
// events per document, the reading carrying a page of text), with the
// listing of the streams alone, the floor any gathering pays, beside it.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "domain/documents/document_event.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "settings/activity.h"
#include "store/append.h"
#include "store/event_store.h"
#include "store/list.h"

namespace {

namespace documents = pelr::domain::documents;
namespace matters = pelr::domain::matters;
using pelr::Uuid;

template <class Codec>
void append(const pelr::store::SqlEventStore& store, const std::string& stream,
            std::vector<typename Codec::Event> events) {
  std::vector<pelr::store::NewEvent<typename Codec::Event>> batch;
  for (auto& event : events) {
    batch.push_back(pelr::store::build_event_envelope<Codec>(Uuid::new_v4(), std::nullopt,
                                                             std::nullopt, std::move(event)));
  }
  if (!pelr::store::append_to_stream<Codec>(store, stream, pelr::store::ExpectedVersion::any(),
                                            std::move(batch))) {
    std::abort();
  }
}

// A data room of `count` documents in one matter, in a scratch folder.
class DataRoom {
 public:
  explicit DataRoom(std::int64_t count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelr-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    auto store = pelr::store::open_event_store(
        "sqlite://" + (dir_ / "events.sqlite3").string() + "?mode=rwc", "pellarion",
        pelr::store::kBroadcastCapacity);
    if (!store) std::abort();
    store_ = *store;
    const Uuid matter = Uuid::new_v4();
    append<matters::MatterEventCodec>(*store_, pelr::domain::matter_stream_id(matter),
                                      {matters::MatterCreated{.id = matter, .title = "Data room"}});
    const std::vector<documents::Paragraph> page(
        20, documents::Paragraph{.text = std::string(400, 'x')});
    for (std::int64_t i = 0; i < count; ++i) {
      const Uuid document = Uuid::new_v4();
      append<documents::DocumentEventCodec>(
          *store_, pelr::domain::document_stream_id(document),
          {documents::Attached{.document_id = document,
                               .matter_id = matter,
                               .title = "Exhibit " + std::to_string(i) + ".pdf"},
           documents::Extracted{
               .document_id = document,
               .extraction = {.outcome = documents::TextOutcome{.paragraphs = page}}}});
    }
  }
  DataRoom(const DataRoom&) = delete;
  DataRoom& operator=(const DataRoom&) = delete;
  ~DataRoom() {
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const pelr::store::SqlEventStore& store() const { return *store_; }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<pelr::store::SqlEventStore> store_;
};

void BM_ListActivity(benchmark::State& state) {
  DataRoom room(state.range(0));
  for (auto _ : state) {
    auto entries = pelr::settings::list_activity(room.store());
    if (entries.size() != pelr::settings::kActivityLimit) std::abort();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["events"] = static_cast<double>(2 * state.range(0) + 1);
}
BENCHMARK(BM_ListActivity)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ListDocumentStreams(benchmark::State& state) {
  DataRoom room(state.range(0));
  for (auto _ : state) {
    auto streams = pelr::store::read_streams(
        room.store(), pelr::store::StreamsReadFilter::id_prefix("document-"));
    if (!streams) std::abort();
    benchmark::DoNotOptimize(streams);
  }
}
BENCHMARK(BM_ListDocumentStreams)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
