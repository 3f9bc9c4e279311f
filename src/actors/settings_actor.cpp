/*
 * Carries out the settings actor's two messages and starts it with settings the caller has already
 * folded.
 */
#include "actors/settings_actor.h"

#include <utility>

#include "actors/spawn_actor.h"
#include "domain/overloaded.h"

namespace pelr::actors {

namespace settings = domain::settings;

void settings_actor_message(settings::DeploymentSettings& current, SettingsMessage message) {
  // Each variant alternative has its own lambda, so a message type added without one does not
  // compile.
  std::visit(domain::overloaded{
                 [&](Request<GetSettings>& get) { reply(get.reply, current); },
                 [&](Request<SettingsApplied>& applied) {
                   // The fold comes before the reply, so an acknowledged event is already in the
                   // state.
                   current = settings::apply_settings_event(current, applied.payload.event);
                   reply(applied.reply, std::monostate{});
                 },
             },
             message);
}

SettingsActor spawn_settings_actor(settings::DeploymentSettings settings, base::Clock& clock) {
  return spawn_actor<SettingsMessage>("settings", std::move(settings), settings_actor_message,
                                      clock);
}

}  // namespace pelr::actors
