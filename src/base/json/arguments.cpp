/*
 * Looks up one command argument by key and words its failures, so that required() and optional()
 * report them in one form.
 */
#include "base/json/arguments.h"

#include <fmt/format.h>

namespace pelr::json {

Result<const Value*> Arguments::lookup(std::string_view key, bool required) const {
  if (payload_ == nullptr) {
    return std::unexpected(wrap(
        key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes "
                         "payload",
                         command_, key)));
  }
  const Value* v = payload_->find(key);
  // An absent optional key passes through as a null pointer, which optional() turns into an empty
  // result; required() dereferences without a check and relies on this branch.
  if (v == nullptr && required) {
    return std::unexpected(
        wrap(key, fmt::format("command {} missing required key {}", command_, key)));
  }
  return v;
}

Error Arguments::wrap(std::string_view key, std::string_view detail) const {
  return invalid_args(key, command_, detail);
}

Error invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
  return data_error(fmt::format("invalid args `{}` for command `{}`: {}", key, command, detail));
}

}  // namespace pelr::json
