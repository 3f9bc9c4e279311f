#pragma once

// `MatterAggregate`: a matter's state folded from its stream, what the matter
// decision works on.
//
// `matter` is present from `MatterCreated` until `Deleted`; a later
// `MatterCreated` replaces it whole. The trusted folder is kept beside it: a
// `DirectoryTrusted` sets it whether or not the matter is present, and neither
// creation nor deletion clears it. Closing, reopening and editing act only on
// a present matter. Event times are kept only as `opened_on` and
// `last_activity` (the opening instant, then the instant of the last edit).

#include <optional>
#include <string>
#include <vector>

#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/matters/jurisdiction.h"
#include "domain/matters/matter_event.h"
#include "domain/matters/matter_status.h"

namespace pelr::domain::matters {

struct MatterRecord {
  Uuid id;
  std::string matter_number;
  std::string title;
  std::string client;
  Jurisdiction governing_law = Jurisdiction::kIndia;
  std::vector<Jurisdiction> jurisdictions;
  MatterStatus status = MatterStatus::kActive;
  UtcTime opened_on;
  UtcTime last_activity;

  friend bool operator==(const MatterRecord&, const MatterRecord&) = default;
};

struct MatterAggregate {
  using Codec = MatterEventCodec;

  std::optional<MatterRecord> matter;
  std::optional<std::string> trusted_directory;

  void apply(const MatterEvent& event);

  friend bool operator==(const MatterAggregate&, const MatterAggregate&) = default;
};

}  // namespace pelr::domain::matters
