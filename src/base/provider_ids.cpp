#include "base/provider_ids.h"

#include <fmt/format.h>

namespace pelr::base {

std::string unknown_provider_text(std::string_view text) {
  return fmt::format("unknown provider `{}` — expected one of: {}", text,
                     fmt::join(kProviderIds, ", "));
}

}  // namespace pelr::base
