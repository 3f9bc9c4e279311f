#pragma once

// `MatterStatus`: a matter's status, in this order, written as "active",
// "diligence", "drafting", "review", "on-hold" and "closed". The matter fold
// produces only active and closed; the others are read where they are stored.

#include <cstdint>

#include "base/json/enum.h"

namespace pelr::domain::matters {

enum class MatterStatus : std::uint8_t {
  kActive,
  kDiligence,
  kDrafting,
  kReview,
  kOnHold,
  kClosed
};

}  // namespace pelr::domain::matters

template <>
struct pelr::json::Codec<pelr::domain::matters::MatterStatus> {
  static const Enum<pelr::domain::matters::MatterStatus>& shape();
};
