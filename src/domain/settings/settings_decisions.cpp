/*
 * Weighs one proposed settings change against the folded settings and gives back an empty event
 * list, the change itself, or an error. Each case of the visit answers one question, whether the
 * setting already holds the proposed value, and the shared tail turns that answer into events.
 * Cases that carry a provider check its id before comparing, so a refusal wins over "nothing
 * changed".
 */
#include "domain/settings/settings_decisions.h"

#include <algorithm>
#include <string>

#include "domain/overloaded.h"

namespace pelr::domain::settings {
namespace {

// A role without an entry reads as nullopt, so clearing a role that has no selection compares
// equal and appends nothing.
std::optional<ProviderSelection> role_selection(const DeploymentSettings& settings,
                                                ModelRole role) {
  auto entry = std::ranges::find(settings.roles, role, &RoleSelection::role);
  if (entry == settings.roles.end()) return std::nullopt;
  return entry->selection;
}

}  // namespace

Result<void> check_provider_id(std::string_view provider) {
  if (std::ranges::find(kProviderIds, provider) != kProviderIds.end()) return {};
  return fail(SettingsError::kUnknownProvider, base::unknown_provider_text(provider),
              std::string(provider));
}

bool same_provider_selection(const std::optional<ProviderSelection>& a,
                             const std::optional<ProviderSelection>& b) {
  return a == b;
}

Result<std::vector<SettingsEvent>> decide_settings_change(const DeploymentSettings& current,
                                                          const SettingsEvent& change) {
  using Events = std::vector<SettingsEvent>;
  auto unchanged = std::visit(
      overloaded{
          [&](const ModelTierChanged& e) -> Result<bool> { return e.tier == current.tier; },
          [&](const ProviderSelectionChanged& e) -> Result<bool> {
            // Runs even when the proposal equals the current selection: an id missing from
            // kProviderIds is refused, not reported as unchanged.
            if (auto ok = check_provider_id(e.selection.provider); !ok) return fail(ok.error());
            return same_provider_selection(current.general, e.selection);
          },
          [&](const RoleSelectionChanged& e) -> Result<bool> {
            // Clearing a role names no provider, so there is no id to check.
            if (e.selection) {
              if (auto ok = check_provider_id(e.selection->provider); !ok) {
                return fail(ok.error());
              }
            }
            return same_provider_selection(role_selection(current, e.role), e.selection);
          },
          [&](const CorpusModeChanged& e) -> Result<bool> { return e.mode == current.corpus_mode; },
      },
      change);
  if (!unchanged) return fail(unchanged.error());
  // The star matters: the Result itself is true whenever no check failed, and only the bool inside
  // says whether the value is the same.
  if (*unchanged) return Events{};
  return Events{change};
}

}  // namespace pelr::domain::settings
