#pragma once

// Writing one section of a draft: one model call with the section's
// DRAFT_SECTION_REQUEST prompt, built from the section, the draft's brief and
// the matter's documents. It stores nothing, logs nothing and publishes
// nothing: the run (run_draft.h) records and reports each outcome.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/uuid.h"
#include "domain/drafting/draft_section.h"
#include "providers/model_client.h"
#include "providers/model_request.h"

namespace pelr::drafting {

// What every section of one run shares, fixed before the first call and
// only read afterwards (so any number of threads may read it at once).
struct DraftingContext {
  std::optional<std::string> document_blocks;  // document_blocks.h, as rendered
  std::optional<std::string> governing_law;    // the matter's preamble
  std::optional<std::string> draft_brief;      // as stored
  std::shared_ptr<const providers::ModelClient> client;
};

struct SectionDraftResult {
  std::size_t index = 0;  // the section's position in the run
  Uuid section_id;
  // The reply text exactly as collected (maybe empty), or the ToolError of the call.
  Result<std::string> outcome;
};

// The user prompt for `section`, piece by piece:
//   "DRAFT_SECTION_REQUEST\n" and the fixed instruction ending in "\n\n";
//   "ABOUT THIS DOCUMENT: " + the brief trimmed and neutralised + "\n\n",
//     only when the brief is present and not blank;
//   "SECTION_TITLE\t" + the title neutralised, not trimmed + "\n";
//   "BRIEF: " + the section brief neutralised, not trimmed + "\n";
//   "\n" + the document blocks as they are, only when there are some.
std::string section_prompt(const domain::drafting::DraftSection& section,
                           const DraftingContext& context);

// The whole request: tag "draft-section-" + the section id; a system message
// (the base system prompt with the governing-law preamble when there is one)
// and one user message with section_prompt.
providers::ModelRequest section_request(const domain::drafting::DraftSection& section,
                                        const DraftingContext& context);

// Makes the one call for `section` with the run's client and no tools. Every
// failure of the call is the outcome, never an error of its own. Blocks the
// calling thread; the run bounds how many run at once.
SectionDraftResult draft_section_task(const domain::drafting::DraftSection& section,
                                      std::size_t index, const DraftingContext& context);

}  // namespace pelr::drafting
