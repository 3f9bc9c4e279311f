#pragma once

// The rules of a deployment-settings change: which provider ids exist, when
// two selections are the same, and whether one proposed change becomes an
// event against the current settings.
//
// Pure; any thread. The command actor folds "settings-deployment" with
// apply_settings_event, calls decide_settings_change, appends what it returns
// and replies with the error's message unchanged.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "base/provider_ids.h"
#include "base/result.h"
#include "domain/settings/deployment_settings.h"
#include "domain/settings/provider_selection.h"
#include "domain/settings/settings_event.h"

namespace pelr::domain::settings {

using base::kProviderIds;

// kUnknownProvider  base::unknown_provider_text of the rejected text; the text
//                   is also the payload (std::string).
enum class SettingsError { kUnknownProvider };

// Succeeds when `provider` is one of kProviderIds byte for byte: no trimming,
// no case folding.
Result<void> check_provider_id(std::string_view provider);

// True when both are absent, or both present with equal provider and equal
// model texts.
bool same_provider_selection(const std::optional<ProviderSelection>& a,
                             const std::optional<ProviderSelection>& b);

// The events (none or `change` itself, unchanged) that `change` makes of
// `current`:
//   ModelTierChanged, CorpusModeChanged  no event when the value is the current one
//   ProviderSelectionChanged  an unknown provider is refused; no event when the
//                             selection is the current general one
//   RoleSelectionChanged      a present selection with an unknown provider is
//                             refused; no event when the selection (or its absence)
//                             is the role's current one: its first entry, none when
//                             the role has no entry
// An accepted selection keeps its model text as given, also when empty.
Result<std::vector<SettingsEvent>> decide_settings_change(const DeploymentSettings& current,
                                                          const SettingsEvent& change);

}  // namespace pelr::domain::settings
