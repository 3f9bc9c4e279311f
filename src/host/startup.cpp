#include "host/startup.h"

#include <filesystem>
#include <utility>

#include "actors/ask_error.h"
#include "actors/command_actor.h"
#include "base/log.h"
#include "base/sqlite/error.h"
#include "domain/settings/settings_event.h"
#include "domain/stream_ids.h"
#include "host/databases.h"
#include "providers/secret_service_key_store.h"
#include "readmodel/flagged_citations.h"
#include "store/database_url.h"
#include "store/errors.h"
#include "store/read.h"

namespace pelr::host {

namespace {

using Failure = std::unexpected<std::string>;

void sweep_orphans(const actors::CommandActor& commands) {
  Result<Result<std::uint64_t>> answer = actors::ask(commands, actors::SweepOrphans{});
  if (!answer) {
    base::log_error(kStartupLogTarget,
                    "the command actor did not respond to the orphan sweep at launch",
                    {{"error", answer.error().message()}});
    return;
  }
  if (!*answer) {
    base::log_error(kStartupLogTarget,
                    "could not sweep orphaned matter children; the read model keeps rows for a "
                    "deleted matter until this succeeds",
                    {{"reason", answer->error().message()}});
    return;
  }
  if (**answer > 0) {
    base::log_info(kStartupLogTarget,
                   "detached documents, drafts, tables or chat threads left behind by a matter "
                   "deleted before the delete cascade existed",
                   {{"repaired", **answer}});
  }
}

// The actors that hold the read pool.
struct ReadModelActors {
  actors::ProjectionActor projection;
  actors::CommandActor commands;
};

ReadModelActors start_actors(const std::shared_ptr<const store::SqlEventStore>& event_store,
                             const base::sqlite::Pool& read_pool, base::Clock& clock) {
  return ReadModelActors{
      .projection = actors::spawn_projection_actor(event_store, read_pool, clock),
      .commands = actors::spawn_command_actor(event_store, read_pool, clock)};
}

// Ends both actors once they are idle and waits until they, and the copy the
// projection actor may still run, have let go of the read pool.
void stop_actors(ReadModelActors& started) {
  started.projection.shutdown();
  started.commands.shutdown();
  started.projection.ended().wait();
  started.commands.ended().wait();
}

// Whether the event store's `error` is SQLite's finding that its file is
// damaged.
bool event_log_damaged(const Error& error) {
  const auto* code = error.payload<base::sqlite::SqliteCode>();
  return code != nullptr && error.in_area<store::EventStoreError>() &&
         base::sqlite::is_damage_code(*code);
}

// The failure texts name neither database: the log says which one is damaged
// when it is the event log, which is never set aside.
void log_event_log_damage(const StartupConfig& config, const Error& error) {
  if (!event_log_damaged(error)) return;
  auto location = store::parse_sqlite_url(config.event_store_url);
  if (!location) return;
  base::log_error(kStartupLogTarget,
                  "the event log's database is damaged; nothing of it was changed or set aside",
                  {{"file", std::filesystem::path(location->path).filename().string()},
                   {"reason", error.message()}});
}

std::expected<Started, std::string> run_start_up_sequence(const StartupConfig& config) {
  base::Clock& clock = *config.clock;

  auto opened_store = open_app_event_store(config.event_store_url, clock);
  if (!opened_store) {
    log_event_log_damage(config, opened_store.error());
    return Failure("failed to open event store: " + opened_store.error().message());
  }
  std::shared_ptr<const store::SqlEventStore> event_store = std::move(*opened_store);

  auto read_pool = open_read_pool(config.read_model_url, clock);
  if (!read_pool) return Failure("failed to open read pool: " + read_pool.error().message());
  auto key_store = std::make_shared<providers::SecretServiceKeyStore>(config.key_service);
  StartupProgress* progress = config.progress;
  if (progress) progress->opened(EarlyHandles{*read_pool, key_store, event_store, {}});

  ReadModelActors started = start_actors(event_store, *read_pool, clock);

  // The rebuild and then the sweep; both left to the caller when the read
  // model met damage meanwhile and a repair is still to come.
  auto rebuild_and_sweep = [&](bool repair_to_come) -> Result<std::uint64_t> {
    readmodel::GroupCommitted committed;
    if (progress) {
      committed = [progress](readmodel::TableGroup group) { progress->committed(group); };
    }
    Result<std::uint64_t> rebuilt = actors::ask_rebuild(started.projection, std::move(committed));
    // Every page of the rebuilt tables was read as they were emptied; the
    // memo kept through the rebuild is read whole too. Failing, it only tells
    // the damage note: any other failure is the roster's to meet and report.
    if (rebuilt) static_cast<void>(readmodel::read_flagged_count_memo(*read_pool));
    if (!rebuilt || (repair_to_come && read_pool->damage().found())) return rebuilt;
    base::log_info(kStartupLogTarget, "read model rebuilt from the event log at launch",
                   {{"events_applied", *rebuilt}});
    sweep_orphans(started.commands);
    return rebuilt;
  };
  Result<std::uint64_t> rebuilt = rebuild_and_sweep(true);
  // Damage met anywhere in the read model so far (by the rebuild, the sweep
  // or the first screen's reads, waited for once all they may read is
  // there) has the file set aside and made anew, once.
  if (rebuilt && progress) progress->wait_for_reads();
  const bool unanswered = !rebuilt && rebuilt.error().in_area<actors::AskError>();
  if (read_pool->damage().found() && !unanswered) {
    if (progress) progress->repairing();
    stop_actors(started);
    auto repaired = repair_read_pool(*read_pool, config.read_model_url, clock);
    if (!repaired) return Failure("failed to open read pool: " + repaired.error().message());
    read_pool = std::move(repaired);
    if (progress) progress->opened(EarlyHandles{*read_pool, key_store, event_store, {}});
    started = start_actors(event_store, *read_pool, clock);
    rebuilt = rebuild_and_sweep(false);
  }
  if (progress) progress->settled();
  if (!rebuilt) {
    if (rebuilt.error().in_area<actors::AskError>()) {
      return Failure("the projection actor did not respond to the rebuild request at launch: " +
                     rebuilt.error().message());
    }
    log_event_log_damage(config, rebuilt.error());
    return Failure(
        "could not rebuild the local index from the event log: " + rebuilt.error().message() +
        "\n\nYour matters and conversations are still safe in the event log — only "
        "the searchable index could not be rebuilt.");
  }
  // From now on damage is met by the commands, which fail with their own
  // texts; the next launch sets the file aside.
  record_read_model_damage(*read_pool, config.read_model_url);
  actors::ProjectionActor projection = std::move(started.projection);
  actors::CommandActor commands = std::move(started.commands);

  auto settings_events = store::read_stream<domain::settings::SettingsEventCodec>(
      *event_store, domain::kSettingsStreamId, store::StreamReadRange::all());
  if (!settings_events) {
    log_event_log_damage(config, settings_events.error());
    return Failure("failed to read the settings stream at launch: " +
                   settings_events.error().message());
  }
  domain::settings::DeploymentSettings current;
  for (const auto& stored : *settings_events) {
    current = domain::settings::apply_settings_event(std::move(current), stored.data);
  }
  actors::SettingsActor settings = actors::spawn_settings_actor(std::move(current), clock);

  auto key_verifier = std::make_shared<const providers::ProviderKeyVerifier>();
  auto [sender, receiver] = open_notification_bus();
  actors::ChatMemory chat_memory{commands, event_store};
  auto extraction_recorder = std::make_shared<const actors::ExtractionRecorder>(commands);

  auto state = std::shared_ptr<const AppState>(new AppState{
      .notifications = std::move(sender),
      .commands = std::move(commands),
      .projection = std::move(projection),
      .read_pool = std::move(*read_pool),
      .chat_memory = std::move(chat_memory),
      .extraction_recorder = std::move(extraction_recorder),
      .settings = std::move(settings),
      .event_store = std::move(event_store),
      .key_store = std::move(key_store),
      .key_verifier = std::move(key_verifier),
      .data_dir = config.data_dir,
  });
  return Started{std::move(state), std::move(receiver)};
}

}  // namespace

std::expected<Started, std::string> start_up(const StartupConfig& config) {
  auto started = run_start_up_sequence(config);
  if (!started && config.progress) config.progress->abandon();
  return started;
}

}  // namespace pelr::host
