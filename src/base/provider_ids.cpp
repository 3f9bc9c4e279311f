/*
 * Builds the refusal of an unknown provider id, listing the accepted ids from kProviderIds in
 * array order.
 */
#include "base/provider_ids.h"

#include <fmt/format.h>

#include "base/input_excerpt.h"

namespace pelr::base {

std::string unknown_provider_text(std::string_view text) {
  return fmt::format("unknown provider `{}` — expected one of: {}", input_excerpt(text),
                     fmt::join(kProviderIds, ", "));
}

}  // namespace pelr::base
