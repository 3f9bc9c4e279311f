/*
 * Folds one settings event into its own copy of the settings and returns that, so a caller must
 * keep the result.
 */
#include "domain/settings/deployment_settings.h"

#include <algorithm>

#include "domain/overloaded.h"

namespace pelr::domain::settings {

DeploymentSettings apply_settings_event(DeploymentSettings settings, const SettingsEvent& event) {
  std::visit(overloaded{
                 [&](const ModelTierChanged& e) { settings.tier = e.tier; },
                 [&](const ProviderSelectionChanged& e) { settings.general = e.selection; },
                 [&](const RoleSelectionChanged& e) {
                   // Erasing first keeps one entry per role: review, conversation becomes
                   // conversation, review after a new review selection.
                   std::erase_if(settings.roles,
                                 [&](const RoleSelection& r) { return r.role == e.role; });
                   if (e.selection) settings.roles.push_back({e.role, *e.selection});
                 },
                 [&](const CorpusModeChanged& e) { settings.corpus_mode = e.mode; },
             },
             event);
  return settings;
}

}  // namespace pelr::domain::settings
