/*
 * Fixes the JSON keys of the settings sent to the front end. Keys differ from member names, as
 * with tier and "modelTier", so a member can be renamed freely while a key cannot.
 */
#include "domain/settings/deployment_settings_json.h"

namespace pelr::json {

using pelr::domain::settings::DeploymentSettings;
using pelr::domain::settings::RoleSelection;

const Record<RoleSelection>& Codec<RoleSelection>::shape() {
  static const Record<RoleSelection> r{"RoleSelection", field("role", &RoleSelection::role),
                                       field("selection", &RoleSelection::selection)};
  return r;
}

const Record<DeploymentSettings>& Codec<DeploymentSettings>::shape() {
  static const Record<DeploymentSettings> r{
      "DeploymentSettings", field("modelTier", &DeploymentSettings::tier),
      field("providerSelection", &DeploymentSettings::general),
      field("roleSelections", &DeploymentSettings::roles),
      field("corpusMode", &DeploymentSettings::corpus_mode)};
  return r;
}

}  // namespace pelr::json
