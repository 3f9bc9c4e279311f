#pragma once

// `ProviderSelection`: a model provider and one of its models, for model calls
// in general or for one job. JSON {"provider":"anthropic","model":"..."}: both
// keys required strings, any text accepted (an empty model included, as
// storing a provider key can record one), unknown keys skipped; also read as
// an array of the two texts.

#include <string>

#include "base/json/record.h"

namespace pelr::domain::settings {

struct ProviderSelection {
  std::string provider;
  std::string model;

  friend bool operator==(const ProviderSelection&, const ProviderSelection&) = default;
};

}  // namespace pelr::domain::settings

template <>
struct pelr::json::Codec<pelr::domain::settings::ProviderSelection> {
  static const Record<pelr::domain::settings::ProviderSelection>& shape();
};
