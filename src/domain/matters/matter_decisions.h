#pragma once

// The matter decision: one `MatterCommand` and the matter's folded state in,
// the events to append (none or one) or a refusal out.
//
// Pure: no clock, no store, no files. Every id, number and time written into
// an event comes from the command, copied unchanged (texts are not trimmed or
// examined; the jurisdiction list keeps its order and duplicates). The command
// actor rehydrates the stream matter_stream_id(id), calls the decision,
// appends what it returns and replies with the refusal's message unchanged.
//
// Refusals, by command (absent: no matter, never created or deleted):
//   CreateMatter       present: "matter already exists"; else the jurisdiction check
//   TrustDirectory     absent: "cannot trust a directory for a matter that does not exist"
//   EditMatterDetails  absent: "cannot edit a matter that does not exist"; then the
//                      jurisdiction check
//   CloseMatter        absent: "cannot close a matter that does not exist"
//   ReopenMatter       absent: "cannot reopen a matter that does not exist"
//   DeleteMatter       never refused
// No event, and no refusal: editing with the current title, client, governing
// law and jurisdictions (texts byte for byte, the list as a sequence);
// closing a closed matter; reopening a matter that is not closed; deleting an
// absent matter. Trusting a folder always yields an event, also for the same
// path or a closed matter.

#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/matters/jurisdiction.h"
#include "domain/matters/matter_aggregate.h"
#include "domain/matters/matter_event.h"

namespace pelr::domain::matters {

struct CreateMatter {
  Uuid id;
  std::string matter_number;
  std::string title;
  std::string client;
  Jurisdiction governing_law = Jurisdiction::kIndia;
  std::vector<Jurisdiction> jurisdictions;
  UtcTime opened_on;
};

struct TrustDirectory {
  std::string path;
  UtcTime trusted_at;
};

struct EditMatterDetails {
  std::string title;
  std::string client;
  Jurisdiction governing_law = Jurisdiction::kIndia;
  std::vector<Jurisdiction> jurisdictions;
  UtcTime edited_at;
};

struct CloseMatter {
  UtcTime closed_at;
};

struct ReopenMatter {
  UtcTime reopened_at;
};

struct DeleteMatter {
  UtcTime deleted_at;
};

using MatterCommand = std::variant<CreateMatter, TrustDirectory, EditMatterDetails, CloseMatter,
                                   ReopenMatter, DeleteMatter>;

// The matter errors, with their messages:
//   kNotFound                "matter not found: {}" (the hyphenated id; the error of
//                            lookups that find no matter, carrying the id as payload)
//   kGoverningLawOutOfScope  "governingLaw must be one of the matter's in-scope jurisdictions"
//   kNoJurisdictions         "a matter must have at least one in-scope jurisdiction"
// and the decision's other refusals, whose messages are listed above.
enum class MatterError {
  kNotFound,
  kGoverningLawOutOfScope,
  kNoJurisdictions,
  kAlreadyExists,
  kTrustMissing,
  kEditMissing,
  kCloseMissing,
  kReopenMissing,
};

// The error of a matter id that resolves to no matter.
Error matter_not_found(const Uuid& matter_id);

// Fails with kNoJurisdictions for an empty list (tested first), then with
// kGoverningLawOutOfScope when `governing_law` is not in the list.
Result<void> check_jurisdictions(const std::vector<Jurisdiction>& jurisdictions,
                                 Jurisdiction governing_law);

Result<std::vector<MatterEvent>> decide_matter_command(const MatterAggregate& state,
                                                       const MatterCommand& command);

}  // namespace pelr::domain::matters
