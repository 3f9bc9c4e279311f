#pragma once

// Running a draft: every section written by the model routed to the drafting
// job, at most four calls at a time.
//
//   1. load the draft ("draft not found");
//   2. a draft without sections first gets one, titled with the draft's title,
//      whose brief asks for the whole document (default_section_brief);
//   3. the matter's documents with a text extraction, rendered once;
//   4. the matter's governing-law preamble (none when unreadable);
//   5. the drafting job's provider and model (job_routing.h);
//   6. its client (a provider error ends the run with its text);
//   7. each section, in order, recorded as started and announced
//      (draft-section-started); a failed record ends the run there;
//   8. one call per section, at most kDraftingConcurrency at once;
//   9. only after the last call has ended, each outcome in section order:
//      recorded as drafted or failed, then announced (draft-section-done or
//      draft-section-failed) whether the record succeeded or not; a failed
//      record is logged and the run goes on.
// A failure in steps 1 to 7 is the run's error; nothing done before is undone.
// A model call's failure is its section's outcome, not the run's.
//
// Blocks the calling thread until the whole run is over; runs of the same or
// other drafts may overlap, each with its own four calls.

#include <cstddef>
#include <string>
#include <string_view>

#include "actors/command_messages.h"
#include "base/result.h"
#include "base/uuid.h"
#include "domain/drafting/draft_event.h"
#include "host/app_state.h"

namespace pelr::drafting {

inline constexpr std::size_t kDraftingConcurrency = 4;

// `Draft "{title}" in full. Take the structure ...`, the brief of the section
// a draft without sections is given.
std::string default_section_brief(std::string_view title);

// Appends `event` to the draft's stream through the command actor, without a
// decision, and waits for the reply: the ask's errors or the actor's, unchanged.
Result<void> record_section_outcome(const actors::CommandActor& commands, const Uuid& draft_id,
                                    domain::drafting::DraftEvent event);

Result<void> run_draft(const host::AppState& state, const Uuid& draft_id);

}  // namespace pelr::drafting
