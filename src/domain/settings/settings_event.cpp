/*
 * Ties each alternative of SettingsEvent to its stored tag and JSON keys in a single table. The
 * strings are the stored form: a member can be renamed freely, but changing a string leaves events
 * already written with the old one unmatched.
 */
#include "domain/settings/settings_event.h"

namespace pelr::domain::settings {

using namespace pelr::json;

// The argument is never read; its type alone selects the overload.
const TaggedEnum<SettingsEvent>& event_shape(const SettingsEvent*) {
  // Built once, on the first call, and shared by later callers through the reference.
  static const TaggedEnum<SettingsEvent> e{
      {.name = "SettingsEvent"},
      variant<ModelTierChanged>("modelTierChanged", "ModelTierChanged",
                                field("tier", &ModelTierChanged::tier)),
      variant<ProviderSelectionChanged>("providerSelectionChanged", "ProviderSelectionChanged",
                                        field("selection", &ProviderSelectionChanged::selection)),
      variant<RoleSelectionChanged>("roleSelectionChanged", "RoleSelectionChanged",
                                    field("role", &RoleSelectionChanged::role),
                                    field("selection", &RoleSelectionChanged::selection)),
      variant<CorpusModeChanged>("corpusModeChanged", "CorpusModeChanged",
                                 field("mode", &CorpusModeChanged::mode)),
  };
  return e;
}

}  // namespace pelr::domain::settings
