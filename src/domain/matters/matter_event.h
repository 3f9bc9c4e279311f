#pragma once

// `MatterEvent`: every change to a matter, one event each, in the stream
// matter_stream_id(id) with the aggregate kind "matter". The first event of a
// matter's stream is its `MatterCreated`.
//
// Stored JSON, "type" first and the fields in the order declared here, none
// optional:
//   {"type":"matterCreated","id":...,"matter_number":...,"title":...,"client":...,
//    "governing_law":"GB-EW","jurisdictions":["GB-EW","IE"],"opened_on":...}
//   {"type":"directoryTrusted","path":...,"trusted_at":...}
//   {"type":"closed","closed_at":...}
//   {"type":"detailsEdited","title":...,"client":...,"governing_law":...,
//    "jurisdictions":[...],"edited_at":...}
//   {"type":"reopened","reopened_at":...}
//   {"type":"deleted","deleted_at":...}
// The reader does not enforce the jurisdiction rules of the decision: an empty
// list, a repeated code or a governing law outside the list is read as stored.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/tagged.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/event_codec.h"
#include "domain/matters/jurisdiction.h"

namespace pelr::domain::matters {

struct MatterCreated {
  Uuid id;  // the same id as in the stream id
  std::string matter_number;
  std::string title;
  std::string client;
  Jurisdiction governing_law = Jurisdiction::kIndia;
  std::vector<Jurisdiction> jurisdictions;  // in the order given
  UtcTime opened_on;

  friend bool operator==(const MatterCreated&, const MatterCreated&) = default;
};

struct DirectoryTrusted {
  std::string path;  // the matter's trusted folder
  UtcTime trusted_at;

  friend bool operator==(const DirectoryTrusted&, const DirectoryTrusted&) = default;
};

struct Closed {
  UtcTime closed_at;

  friend bool operator==(const Closed&, const Closed&) = default;
};

struct DetailsEdited {
  std::string title;
  std::string client;
  Jurisdiction governing_law = Jurisdiction::kIndia;
  std::vector<Jurisdiction> jurisdictions;
  UtcTime edited_at;

  friend bool operator==(const DetailsEdited&, const DetailsEdited&) = default;
};

struct Reopened {
  UtcTime reopened_at;

  friend bool operator==(const Reopened&, const Reopened&) = default;
};

struct Deleted {
  UtcTime deleted_at;

  friend bool operator==(const Deleted&, const Deleted&) = default;
};

using MatterEvent =
    std::variant<MatterCreated, DirectoryTrusted, Closed, DetailsEdited, Reopened, Deleted>;

// The tagged JSON shape the store reads and writes (see above).
const json::TaggedEnum<MatterEvent>& event_shape(const MatterEvent*);

using MatterEventCodec = JsonEventCodec<MatterEvent, "matter">;

}  // namespace pelr::domain::matters
