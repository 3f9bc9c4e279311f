#pragma once

// Reading and changing the deployment settings, for the settings commands and
// for the other commands of this folder that need them (the system status
// reads them, storing the first provider key records a selection).
//
// The current settings live in the settings actor; a change is one
// ChangeSettings ask of the command actor, which decides it against the
// stored stream, appends it and lets the settings actor fold it before it
// answers, so a read after a change sees it. There is no other copy.
//
// Thread-safe; each call blocks on one ask.

#include <string>

#include "base/result.h"
#include "domain/settings/deployment_settings.h"
#include "host/app_state.h"

namespace pelr::settings {

// A copy of the settings the settings actor holds. Its only errors are the
// two texts of the ask ("actor is dead — cannot send message", "actor
// dropped reply sender without responding").
Result<domain::settings::DeploymentSettings> read_deployment_settings(const host::AppState& state);

// Hands `change` to the command actor with a reference to the settings actor
// and answers what it answers: nothing on success (also when the change
// altered nothing and so appended nothing), else its refusal ("unknown
// provider `{}` — expected one of: ...", a store error) or an ask error.
Result<void> update_settings(const host::AppState& state, domain::settings::SettingsEvent change);

// The settings as the page receives them, compact, members in this order:
//   {"modelTier":"desktopByok","providerSelection":{"provider":..,"model":..},
//    "roleSelections":[{"role":..,"selection":{"provider":..,"model":..}}],
//    "corpusMode":"none"}
// "providerSelection" is left out, never null, when there is none.
std::string deployment_settings_json(const domain::settings::DeploymentSettings& settings);

}  // namespace pelr::settings
