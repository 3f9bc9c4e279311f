/*
 * Pairs each matter status with its written word; these are fixed by hand, as "on-hold" for
 * kOnHold shows.
 */
#include "domain/matters/matter_status.h"

namespace pelr::json {

using pelr::domain::matters::MatterStatus;

const Enum<MatterStatus>& Codec<MatterStatus>::shape() {
  static const Enum<MatterStatus> e{
      {"active", MatterStatus::kActive},     {"diligence", MatterStatus::kDiligence},
      {"drafting", MatterStatus::kDrafting}, {"review", MatterStatus::kReview},
      {"on-hold", MatterStatus::kOnHold},    {"closed", MatterStatus::kClosed},
  };
  return e;
}

}  // namespace pelr::json
