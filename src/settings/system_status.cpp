/*
 * Gathers the figures for the status screen and encodes them. storage_status counts rows through
 * the read pool and events through the event store; ai_status combines the tier, the conversation
 * role's routing and the key store's answer. Both return plain structs in which a failure shows as
 * a field or a default, and system_status_json turns the pair into text without reading anything
 * further.
 */
#include "settings/system_status.h"

#include <array>
#include <limits>

#include "base/app_version.h"
#include "base/json/codec.h"
#include "base/json/writer.h"
#include "domain/settings/deployment_settings.h"
#include "host/job_routing.h"
#include "providers/key_store.h"
#include "readmodel/row_counts.h"
#include "settings/deployment_settings.h"
#include "store/list.h"

namespace pelr::settings {

namespace {

constexpr std::uint32_t kSaturated = std::numeric_limits<std::uint32_t>::max();

std::uint32_t events_total(const store::SqlEventStore& event_store) {
  Result<std::vector<store::StreamInfo>> streams =
      store::read_streams(event_store, store::StreamsReadFilter::all());
  // The row counts already gathered stay usable when only this listing fails.
  if (!streams) return 0;
  std::uint64_t total = 0;
  for (const store::StreamInfo& stream : *streams) {
    // Versions start at zero, so heads at 4 and 0 stand for 5 + 1 = 6 events. The addition is done
    // in 64 bits so that it cannot wrap; a head at kMaxVersion counts as kSaturated, which ends
    // the loop at the next check.
    total += stream.last_version == store::kMaxVersion ? std::uint64_t{kSaturated}
                                                       : std::uint64_t{stream.last_version} + 1;
    // Checked after each stream, so a total that leaves the loop is below the ceiling and the
    // narrowing cast loses nothing.
    if (total >= kSaturated) return kSaturated;
  }
  return static_cast<std::uint32_t>(total);
}

}  // namespace

std::string_view application_version() {
  return base::kAppVersion;
}

StorageStatus storage_status(const host::AppState& state) {
  StorageStatus storage;
  using readmodel::CountedTable;
  // Pairs each table with the field its count goes to. A further count needs a larger array size
  // here and an entry in system_status_json.
  const std::array<std::pair<CountedTable, std::uint32_t StorageStatus::*>, 5> counts{{
      {CountedTable::kMatters, &StorageStatus::matters},
      {CountedTable::kDocuments, &StorageStatus::documents},
      {CountedTable::kDrafts, &StorageStatus::drafts},
      {CountedTable::kTabularTables, &StorageStatus::tables},
      {CountedTable::kWorkflows, &StorageStatus::workflows},
  }};
  for (const auto& [table, member] : counts) {
    Result<std::uint32_t> count = readmodel::count_rows(state.read_pool, table);
    // Builds a new value rather than returning the partly filled one: if matters gave 12 and
    // documents fails, matters is reported as 0 and the events are not read.
    if (!count) return StorageStatus{.readable = false, .error = count.error().message()};
    storage.*member = *count;
  }
  storage.events = events_total(*state.event_store);
  return storage;
}

AiStatus ai_status(const host::AppState& state) {
  AiStatus ai;
  Result<domain::settings::DeploymentSettings> settings = read_deployment_settings(state);
  // On a failed read the tier keeps the struct's default, kDesktopByok, so ready can still become
  // true.
  if (settings) ai.tier = settings->tier;

  host::RoleAssignment routing =
      host::resolve_role_assignment(state, domain::settings::ModelRole::kConversation);
  ai.provider = std::move(routing.provider);
  ai.model = std::move(routing.model);
  // With no provider routed the key store is not asked, and key_present and ready both stay false.
  if (ai.provider) {
    Result<providers::KeyState> key = providers::provider_key_state(*state.key_store, *ai.provider);
    // KeyNotSet, KeyUnavailable and a failed lookup all come out as false; the reason is not kept.
    ai.key_present = key && std::holds_alternative<providers::KeySet>(*key);
  }
  ai.ready = ai.key_present && ai.tier == domain::settings::ModelTier::kDesktopByok;
  return ai;
}

std::string system_status_json(const StorageStatus& storage, const AiStatus& ai) {
  json::Writer w;
  w.begin_object();
  w.key("storage");
  w.begin_object();
  w.key("readable");
  w.boolean(storage.readable);
  // Only the first pair names its type; the others take it from there. The counts are written even
  // when readable is false, as zeros.
  for (const auto& [name, count] : {std::pair{"matters", storage.matters},
                                    {"documents", storage.documents},
                                    {"drafts", storage.drafts},
                                    {"tables", storage.tables},
                                    {"workflows", storage.workflows},
                                    {"events", storage.events}}) {
    w.key(name);
    w.integer(count);
  }
  if (storage.error) {
    w.key("error");
    w.string(*storage.error);
  }
  w.end_object();
  w.key("ai");
  w.begin_object();
  w.key("tier");
  json::encode(w, ai.tier);
  // An absent provider or model leaves its key out of the object instead of writing null.
  if (ai.provider) {
    w.key("provider");
    w.string(*ai.provider);
  }
  if (ai.model) {
    w.key("model");
    w.string(*ai.model);
  }
  w.key("keyPresent");
  w.boolean(ai.key_present);
  w.key("ready");
  w.boolean(ai.ready);
  w.key("simulated");
  w.boolean(false);
  w.end_object();
  w.key("version");
  w.string(application_version());
  w.end_object();
  return w.take();
}

}  // namespace pelr::settings
