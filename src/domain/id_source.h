#pragma once

// Where a decision draws the id of something it creates (a table column, a
// draft section). The command actor passes the default, a fresh random
// (version 4) UUID per call; tests pass a fixed sequence. A decision draws an
// id only after every check has passed, so a refused command draws none.

#include <functional>

#include "base/uuid.h"

namespace pelr::domain {

using IdSource = std::function<Uuid()>;

inline Uuid random_id() {
  return Uuid::new_v4();
}

}  // namespace pelr::domain
