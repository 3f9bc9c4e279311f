// The command actor's hot paths. A table run records every cell outcome
// through the actor, and its stream grows by one event per outcome, so
// recording one must not cost more on a long stream: the head shape reads one
// stream head and appends one event, whatever the stream holds. Reported: one
// RecordCell (ask, head lookup, durable append, tabular row update, reply) on a
// table stream already holding 0 and 20,000 events; and the bare round trip of
// an ask through an actor's mailbox, which every request pays.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "actors/command_actor.h"
#include "actors/spawn_actor.h"
#include "domain/stream_ids.h"
#include "domain/tabular/table_event.h"
#include "readmodel/database.h"
#include "readmodel/schema.h"
#include "store/event_store.h"

namespace {

namespace actors = pelr::actors;
namespace tabular = pelr::domain::tabular;
using pelr::Uuid;

class Workspace {
 public:
  Workspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelr-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    auto store = pelr::store::open_event_store(
        "sqlite://" + (dir_ / "events.sqlite3").string() + "?mode=rwc", "pellarion",
        pelr::store::kBroadcastCapacity);
    auto pool = pelr::readmodel::open_read_model_pool((dir_ / "read.sqlite3").string());
    if (!store || !pool || !pelr::readmodel::prepare_read_tables(*pool)) std::abort();
    store_ = *store;
    commands_.emplace(actors::spawn_command_actor(store_, *pool));
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace() {
    commands_->terminate();
    commands_->ended().wait();
    commands_.reset();
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // `count` cell events on the table's stream, written in one batch.
  void prefill(const Uuid& table, std::int64_t count) {
    if (count == 0) return;
    std::vector<pelr::store::NewEvent<tabular::TableEvent>> batch;
    for (std::int64_t i = 0; i < count; ++i) {
      batch.push_back(pelr::store::build_event_envelope<tabular::TableEventCodec>(
          Uuid::new_v4(), std::nullopt, std::nullopt,
          tabular::CellStarted{Uuid::new_v4(), Uuid::new_v4()}));
    }
    auto appended = pelr::store::append_to_stream<tabular::TableEventCodec>(
        *store_, pelr::domain::table_stream_id(table), pelr::store::ExpectedVersion::any(),
        std::move(batch));
    if (!appended) std::abort();
  }

  const actors::CommandActor& commands() const { return *commands_; }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<pelr::store::SqlEventStore> store_;
  std::optional<actors::CommandActor> commands_;
};

void BM_RecordCell(benchmark::State& state) {
  Workspace workspace;
  Uuid table = Uuid::new_v4();
  workspace.prefill(table, state.range(0));
  Uuid document = Uuid::new_v4();
  Uuid column = Uuid::new_v4();
  for (auto _ : state) {
    auto recorded = actors::ask_command(
        workspace.commands(),
        actors::RecordCell{table, tabular::CellExtracted{document, column, "EUR 100", {}}});
    if (!recorded) state.SkipWithError(recorded.error().message().c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordCell)->Arg(0)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Echo {
  using Reply = int;
  int value = 0;
};

void BM_AskRoundTrip(benchmark::State& state) {
  using Message = actors::Request<Echo>;
  auto echo = actors::spawn_actor<Message>("echo", 0, [](int&, Message message) {
    actors::reply(message.reply, message.payload.value);
  });
  for (auto _ : state) benchmark::DoNotOptimize(actors::ask(echo, Echo{1}));
  state.SetItemsProcessed(state.iterations());
  echo.terminate();
  echo.ended().wait();
}
BENCHMARK(BM_AskRoundTrip)->UseRealTime();

}  // namespace
