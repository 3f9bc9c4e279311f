#pragma once

// The JSON form of the deployment settings, as the front end receives them:
//   {"modelTier":"desktopByok","providerSelection":null,
//    "roleSelections":[{"role":"review","selection":{"provider":...,"model":...}}],
//    "corpusMode":"none"}
// keys in this order; "providerSelection" null when there is none, else
// {"provider","model"}; the enums as their written names. Read back by the
// same rules ("providerSelection" null or missing reads as none, the other
// keys are required).

#include "base/json/record.h"
#include "domain/settings/deployment_settings.h"

template <>
struct pelr::json::Codec<pelr::domain::settings::RoleSelection> {
  static const Record<pelr::domain::settings::RoleSelection>& shape();
};

template <>
struct pelr::json::Codec<pelr::domain::settings::DeploymentSettings> {
  static const Record<pelr::domain::settings::DeploymentSettings>& shape();
};
