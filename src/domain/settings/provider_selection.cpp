/*
 * Maps a selection's two texts to their JSON keys, the form it also takes when nested in the
 * deployment settings.
 */
#include "domain/settings/provider_selection.h"

namespace pelr::json {

using pelr::domain::settings::ProviderSelection;

const Record<ProviderSelection>& Codec<ProviderSelection>::shape() {
  static const Record<ProviderSelection> r{"ProviderSelection",
                                           field("provider", &ProviderSelection::provider),
                                           field("model", &ProviderSelection::model)};
  return r;
}

}  // namespace pelr::json
