#pragma once

// The settings domain actor: it holds the current `DeploymentSettings` in
// memory, so that every command that routes a model job or shows the
// settings reads them with one ask instead of folding the settings stream
// again. It never touches the event store: start-up folds the
// "settings-deployment" stream and spawns the actor with the result (last of
// the three actors), and afterwards the command actor reports each change it
// appended.
//
//   GetSettings      reply: a copy of the current settings, state unchanged
//   SettingsApplied  {event}: the state becomes apply_settings_event(state, event),
//                    then an empty acknowledgement. The event is not checked,
//                    not compared and not stored: that is the settings change
//                    command's work, which asks this only after a durable append.
//
// Because the command actor waits for the acknowledgement before it answers a
// change, a GetSettings sent after that answer sees the change; one queued
// before the SettingsApplied sees the previous settings. This actor asks no
// other actor, so the command actor may ask it from inside its own handler.

#include <variant>

#include "actors/actor_ref.h"
#include "base/clock.h"
#include "domain/settings/deployment_settings.h"
#include "domain/settings/settings_event.h"

namespace pelr::actors {

struct GetSettings {
  using Reply = domain::settings::DeploymentSettings;
};

struct SettingsApplied {
  using Reply = std::monostate;
  domain::settings::SettingsEvent event;
};

using SettingsMessage = std::variant<Request<GetSettings>, Request<SettingsApplied>>;
using SettingsActor = ActorRef<SettingsMessage>;

// The actor's handler.
void settings_actor_message(domain::settings::DeploymentSettings& settings,
                            SettingsMessage message);

SettingsActor spawn_settings_actor(domain::settings::DeploymentSettings settings,
                                   base::Clock& clock = base::real_clock());

}  // namespace pelr::actors
