// A change of the deployment settings: the one stream "settings-deployment",
// read and folded whole for every change, no read table; the settings domain
// actor is told each appended change so that its readers see it.

#include <utility>

#include "actors/command_handlers.h"
#include "actors/command_patterns.h"
#include "base/log.h"
#include "domain/settings/settings_decisions.h"
#include "domain/stream_ids.h"
#include "store/read.h"

namespace pelr::actors {

namespace settings = domain::settings;

// Reads and folds the whole stream, decides on that state, appends, and only then tells the
// settings actor. A failure up to and including the append returns its error with the actor
// untouched.
Result<void> handle(const CommandActorState& state, ChangeSettings request) {
  auto events = store::read_stream<settings::SettingsEventCodec>(
      *state.store, domain::kSettingsStreamId, store::StreamReadRange::all());
  if (!events) return std::unexpected(std::move(events.error()));
  // An empty stream leaves the default-constructed settings, which are then what the decision
  // works on.
  settings::DeploymentSettings current;
  for (const auto& stored : *events) {
    current = settings::apply_settings_event(std::move(current), stored.data);
  }
  // The expected version ties the append to the stream as it was read above. If the last event
  // read has version 4, the append expects 5; with no events it expects no stream at all.
  store::ExpectedVersion expected = store::ExpectedVersion::no_stream();
  if (!events->empty()) {
    std::uint32_t last = events->back().version;
    // Tested before the addition below, so last + 1 never goes past kMaxVersion.
    if (last == store::kMaxVersion) {
      return std::unexpected(store::stream_version_overflow_error(domain::kSettingsStreamId));
    }
    expected = store::ExpectedVersion::exact(last + 1);
  }

  auto decided = settings::decide_settings_change(current, request.change);
  if (!decided) return std::unexpected(std::move(decided.error()));
  auto appended = store::append_to_stream<settings::SettingsEventCodec>(
      *state.store, domain::kSettingsStreamId, expected,
      envelopes<settings::SettingsEventCodec>(std::move(*decided)));
  if (!appended) return std::unexpected(std::move(appended.error()));

  for (const auto& stored : *appended) {
    Result<std::monostate> told = ask(request.settings, SettingsApplied{stored.data});
    // Logged but not returned: the change is already stored, and an error here would tell the
    // caller that it was not.
    if (!told) {
      base::log_error(kCommandLogTarget,
                      "settings domain actor did not accept Applied; event is durable, actor "
                      "state will resync on next launch's rehydrate",
                      {{"error", told.error().message()}});
    }
  }
  return {};
}

}  // namespace pelr::actors
