#pragma once

// A workspace for the command actor's tests: a real event store and a real
// read-model database in a scratch folder, the read tables prepared as at
// start-up, a manual clock for every time written, and the command actor.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/command_actor.h"
#include "actors/projection_actor.h"
#include "base/clock.h"
#include "base/scratch_dir.h"
#include "base/sqlite/pool.h"
#include "domain/chat/chat_event.h"
#include "log_capture.h"
#include "readmodel/database.h"
#include "readmodel/rebuild.h"
#include "readmodel/schema.h"
#include "store/event_store.h"

namespace pelr::actors::testing {

using namespace std::chrono_literals;

inline constexpr std::string_view kRowUpdateFailed =
    "post-append projection apply failed; event is durable, read model will recover on next "
    "rebuild";

// 2025-03-01T09:15:00Z.
inline const base::Clock::SystemTime kStart = std::chrono::sys_days{std::chrono::March / 1 / 2025} +
                                              std::chrono::hours(9) + std::chrono::minutes(15);

// A wall clock that moves one second forward every time it is read, so that
// every instant the code under test takes is distinct and tells when it was
// taken. Steady time and waits are the real clock's.
class SteppingClock final : public base::Clock {
 public:
  SteadyTime steady_now() const override { return base::real_clock().steady_now(); }
  SystemTime system_now() const override { return kStart + std::chrono::seconds(++reads_); }
  void sleep_until(SteadyTime deadline) override { base::real_clock().sleep_until(deadline); }
  bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                  SteadyTime deadline, const std::function<bool()>& ready) override {
    return base::real_clock().wait_until(cv, lock, deadline, ready);
  }

 private:
  mutable std::atomic<int> reads_{0};
};

// A completed (or other) chat turn of `role` with `content`.
inline domain::chat::ChatEvent chat_turn(
    domain::chat::ChatRole role, std::string content,
    domain::chat::TurnStatus status = domain::chat::TurnStatus::kCompleted) {
  return domain::chat::TurnAppended{.message_id = Uuid::new_v4(),
                                    .role = role,
                                    .content = std::move(content),
                                    .status = status,
                                    .provider = std::nullopt,
                                    .model = std::nullopt,
                                    .error = std::nullopt,
                                    .created_at = UtcTime::from_system(kStart)};
}

class CommandWorkspace : public ::testing::Test {
 protected:
  CommandWorkspace() {
    auto opened =
        store::open_event_store("sqlite://" + dir_.file("pellarion-events.sqlite3") + "?mode=rwc",
                                "pellarion", store::kBroadcastCapacity, clock_);
    EXPECT_TRUE(opened) << opened.error().message();
    store_ = std::move(*opened);
    auto pool = readmodel::open_read_model_pool(dir_.file("pellarion.sqlite3"), clock_);
    EXPECT_TRUE(pool) << pool.error().message();
    pool_.emplace(std::move(*pool));
    auto prepared = readmodel::prepare_read_tables(*pool_);
    EXPECT_TRUE(prepared) << prepared.error().message();
    commands_.emplace(spawn_command_actor(store_, *pool_, clock_));
  }

  ~CommandWorkspace() override {
    commands_->terminate();
    commands_->ended().wait();
  }

  // Sends one request to the command actor and waits for its outcome.
  template <class Payload>
  typename Payload::Reply send(Payload payload) {
    return ask_command(*commands_, std::move(payload));
  }

  // The outcome's error text, or "ok".
  template <class T>
  static std::string outcome(const Result<T>& result) {
    return result ? "ok" : result.error().message();
  }

  // The outcome without its value.
  template <class T>
  static Result<void> without_value(const Result<T>& result) {
    if (!result) return std::unexpected(result.error());
    return {};
  }

  // A request that must be refused with `error`.
  struct Refusal {
    std::string what;
    std::function<Result<void>()> request;
    std::string error;
  };

  // Each request is refused with its text, and nothing is appended.
  void expect_refusals(const std::vector<Refusal>& refusals) {
    std::size_t before = event_count();
    for (const Refusal& refusal : refusals) {
      EXPECT_EQ(outcome(refusal.request()), refusal.error) << refusal.what;
    }
    EXPECT_EQ(event_count(), before);
  }

  // The run logged exactly one ERROR record, the command actor's record of a
  // read-row update that failed after its append.
  void expect_failed_row_update(std::string_view message, std::string_view id_field, const Uuid& id,
                                std::string_view error) {
    auto errors = log_.records_at(base::LogLevel::kError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].target, "actors::command");
    EXPECT_EQ(errors[0].message, message);
    EXPECT_EQ(field(errors[0], id_field), id.to_string());
    EXPECT_EQ(field(errors[0], "error"), error);
  }

  // A new matter in Ireland.
  Uuid create_matter(std::string title = "Acme") {
    auto id = send(CreateMatter{.title = std::move(title),
                                .client = "Acme Ltd",
                                .governing_law = domain::matters::Jurisdiction::kIreland,
                                .jurisdictions = {domain::matters::Jurisdiction::kIreland}});
    EXPECT_TRUE(id) << id.error().message();
    return id.value_or(Uuid());
  }

  // Every event of the stream, read back through its codec.
  template <class Codec>
  std::vector<store::StoredEvent<typename Codec::Event>> events(const std::string& stream_id) {
    auto read = store::read_stream<Codec>(*store_, stream_id, store::StreamReadRange::all());
    EXPECT_TRUE(read) << read.error().message();
    return read ? std::move(*read) : std::vector<store::StoredEvent<typename Codec::Event>>{};
  }

  // The `data` texts of the stream's rows, in version order.
  std::vector<std::string> stored_texts(const std::string& stream_id) {
    auto rows = store::read_event_rows(*store_, stream_id, store::StreamReadRange::all());
    EXPECT_TRUE(rows) << rows.error().message();
    std::vector<std::string> texts;
    if (rows) {
      for (const auto& row : *rows) texts.push_back(row.data);
    }
    return texts;
  }

  // How many events the whole log holds.
  std::size_t event_count() {
    auto streams = store::read_streams(*store_, store::StreamsReadFilter::all());
    EXPECT_TRUE(streams);
    std::size_t count = 0;
    for (const auto& head : *streams) count += head.last_version + 1;
    return count;
  }

  // Appends `event` to the stream behind the command actor's back, as another
  // writer (or an earlier version of the program) would have.
  template <class Codec>
  void append_directly(const std::string& stream_id, typename Codec::Event event) {
    std::vector<store::NewEvent<typename Codec::Event>> batch;
    batch.push_back(store::build_event_envelope<Codec>(Uuid::new_v4(), std::nullopt, std::nullopt,
                                                       std::move(event)));
    auto appended = store::append_to_stream<Codec>(*store_, stream_id,
                                                   store::ExpectedVersion::any(), std::move(batch));
    ASSERT_TRUE(appended) << appended.error().message();
  }

  // Runs `sql` on the read-model database, outside the actor (to break a read
  // table on purpose, for instance).
  void read_model_sql(const std::string& sql) {
    auto db = pool_->acquire();
    ASSERT_TRUE(db);
    auto done = (*db)->execute(sql);
    ASSERT_TRUE(done) << done.error().message();
  }

  // The read model's database file.
  std::string read_model_file() const { return dir_.file("pellarion.sqlite3"); }

  // Runs `sql` on the event database, outside the store.
  void event_sql(const std::string& sql) {
    auto db = base::sqlite::Connection::open(dir_.file("pellarion-events.sqlite3"), {});
    ASSERT_TRUE(db) << db.error().message();
    auto done = db->execute(sql);
    ASSERT_TRUE(done) << done.error().message();
  }

  // The launch's rebuild, run through a projection actor as start-up runs it.
  Result<std::uint64_t> rebuild() {
    ProjectionActor projection = spawn_projection_actor(store_, *pool_, clock_);
    Result<std::uint64_t> applied = ask_rebuild(projection);
    EXPECT_TRUE(applied) << applied.error().message();
    projection.terminate();
    projection.ended().wait();
    return applied;
  }

  UtcTime now() const { return UtcTime::from_system(clock_.system_now()); }

  // Declared first so it outlives everything that logs.
  LogCapture log_;
  pelr::testing::ScratchDir dir_;
  base::ManualClock clock_{kStart};
  std::shared_ptr<store::SqlEventStore> store_;
  std::optional<base::sqlite::Pool> pool_;
  std::optional<CommandActor> commands_;
};

}  // namespace pelr::actors::testing
