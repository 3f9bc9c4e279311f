/*
 * Turns a command and the folded state into events or a refusal, leaving the state itself
 * untouched: a change shows only once the returned events are applied. decide_matter_command
 * dispatches on the command's type, and creation and editing go to helpers that share
 * check_jurisdictions. Presence is tested first, so a missing matter is reported ahead of bad
 * jurisdictions. An empty event list is a success with nothing to record.
 */
#include "domain/matters/matter_decisions.h"

#include <fmt/format.h>

#include <algorithm>

#include "domain/overloaded.h"

namespace pelr::domain::matters {
namespace {

using Events = std::vector<MatterEvent>;

Result<Events> decide_create(const MatterAggregate& state, const CreateMatter& c) {
  // A Deleted event empties the optional, so creating the matter again after deletion passes this
  // test.
  if (state.matter) return fail(MatterError::kAlreadyExists, "matter already exists");
  if (auto checked = check_jurisdictions(c.jurisdictions, c.governing_law); !checked) {
    return fail(checked.error());
  }
  return Events{MatterCreated{c.id, c.matter_number, c.title, c.client, c.governing_law,
                              c.jurisdictions, c.opened_on}};
}

Result<Events> decide_edit(const MatterAggregate& state, const EditMatterDetails& c) {
  if (!state.matter) {
    return fail(MatterError::kEditMissing, "cannot edit a matter that does not exist");
  }
  if (auto checked = check_jurisdictions(c.jurisdictions, c.governing_law); !checked) {
    return fail(checked.error());
  }
  const MatterRecord& m = *state.matter;
  // The edit time is left out of the comparison, so saving unchanged details records nothing and
  // last_activity stays put. The list is compared in order: IE, GB-EW in place of GB-EW, IE counts
  // as a change.
  if (m.title == c.title && m.client == c.client && m.governing_law == c.governing_law &&
      m.jurisdictions == c.jurisdictions) {
    return Events{};
  }
  return Events{DetailsEdited{c.title, c.client, c.governing_law, c.jurisdictions, c.edited_at}};
}

}  // namespace

Error matter_not_found(const Uuid& matter_id) {
  return Error(MatterError::kNotFound, fmt::format("matter not found: {}", matter_id.to_string()),
               matter_id);
}

Result<void> check_jurisdictions(const std::vector<Jurisdiction>& jurisdictions,
                                 Jurisdiction governing_law) {
  if (jurisdictions.empty()) {
    return fail(MatterError::kNoJurisdictions,
                "a matter must have at least one in-scope jurisdiction");
  }
  // With GB-EW as governing law, the list IE, SG is refused, while IE, GB-EW passes.
  if (std::ranges::find(jurisdictions, governing_law) == jurisdictions.end()) {
    return fail(MatterError::kGoverningLawOutOfScope,
                "governingLaw must be one of the matter's in-scope jurisdictions");
  }
  return {};
}

Result<std::vector<MatterEvent>> decide_matter_command(const MatterAggregate& state,
                                                       const MatterCommand& command) {
  // The close and reopen branches dereference state.matter, so they must test this first.
  const bool present = state.matter.has_value();
  return std::visit(
      overloaded{
          [&](const CreateMatter& c) { return decide_create(state, c); },
          [&](const TrustDirectory& c) -> Result<Events> {
            if (!present) {
              return fail(MatterError::kTrustMissing,
                          "cannot trust a directory for a matter that does not exist");
            }
            return Events{DirectoryTrusted{c.path, c.trusted_at}};
          },
          [&](const EditMatterDetails& c) { return decide_edit(state, c); },
          [&](const CloseMatter& c) -> Result<Events> {
            if (!present) {
              return fail(MatterError::kCloseMissing, "cannot close a matter that does not exist");
            }
            if (state.matter->status == MatterStatus::kClosed) return Events{};
            return Events{Closed{c.closed_at}};
          },
          [&](const ReopenMatter& c) -> Result<Events> {
            if (!present) {
              return fail(MatterError::kReopenMissing,
                          "cannot reopen a matter that does not exist");
            }
            // Compares with closed rather than active, so a matter in any other status also counts
            // as open.
            if (state.matter->status != MatterStatus::kClosed) return Events{};
            return Events{Reopened{c.reopened_at}};
          },
          [&](const DeleteMatter& c) -> Result<Events> {
            if (!present) return Events{};
            return Events{Deleted{c.deleted_at}};
          },
      },
      command);
}

}  // namespace pelr::domain::matters
