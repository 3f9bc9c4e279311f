#pragma once

#include <expected>

#include "base/error.h"

namespace pelr {

// Every operation that can fail returns a Result. GCC 12's std::expected has no
// monadic members: callers test and return early.
template <class T>
using Result = std::expected<T, Error>;

// `return fail(Kind::X, "text");` in a function returning any Result<T>.
template <class Kind, class... Rest>
  requires std::is_enum_v<Kind>
std::unexpected<Error> fail(Kind kind, std::string message, Rest&&... payload) {
  return std::unexpected<Error>(Error(kind, std::move(message), std::forward<Rest>(payload)...));
}

inline std::unexpected<Error> fail(Error error) { return std::unexpected<Error>(std::move(error)); }

}  // namespace pelr
