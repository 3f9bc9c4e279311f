#pragma once

namespace pelr::base {

// A value that a channel refused (its receiving side is gone or closed), handed
// back to the sender so that dropping it stays the sender's decision.
template <class T>
struct Undelivered {
  T value;
};

}  // namespace pelr::base
