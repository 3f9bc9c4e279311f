/*
 * Looks up one environment variable, copying the name first because getenv needs a null-terminated
 * string.
 */
#include "providers/environment.h"

#include <cstdlib>

#include "base/unicode.h"

namespace pelr::providers {

std::optional<std::string> read_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || !base::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace pelr::providers
