#pragma once

// `DeploymentSettings`: the current deployment settings, folded from the
// "settings-deployment" stream with `apply_settings_event`, starting from the
// default value (tier desktopByok, no general selection, no per-job
// selections, corpus mode none). Start-up and the command actor both fold from
// these defaults.

#include <optional>
#include <utility>
#include <vector>

#include "domain/settings/provider_selection.h"
#include "domain/settings/settings_event.h"
#include "domain/settings/settings_values.h"

namespace pelr::domain::settings {

struct RoleSelection {
  ModelRole role = ModelRole::kConversation;
  ProviderSelection selection;

  friend bool operator==(const RoleSelection&, const RoleSelection&) = default;
};

struct DeploymentSettings {
  ModelTier tier = ModelTier::kDesktopByok;
  std::optional<ProviderSelection> general;
  // At most one entry per role, in the order in which each role was last
  // given a selection.
  std::vector<RoleSelection> roles;
  CorpusMode corpus_mode = CorpusMode::kNone;

  friend bool operator==(const DeploymentSettings&, const DeploymentSettings&) = default;
};

// The settings after `event`. Changes only the part the event names; a
// `RoleSelectionChanged` removes the role's entry and, when it carries a
// selection, appends the new one at the end. Cannot fail.
DeploymentSettings apply_settings_event(DeploymentSettings settings, const SettingsEvent& event);

}  // namespace pelr::domain::settings
