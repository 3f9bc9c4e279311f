/*
 * Turns one draft section into one model call in three layers: the user text, the request that
 * puts a system message before it, and the blocking call whose reply or error becomes the result.
 * The context is only read here, and each call builds its own strings, so concurrent calls share
 * nothing they change.
 */
#include "drafting/section_task.h"

#include <array>
#include <string_view>
#include <utility>

#include "base/unicode.h"
#include "host/document_blocks.h"
#include "providers/fanout.h"
#include "providers/system_prompt.h"

namespace pelr::drafting {

using host::neutralise_delimiters;

namespace {

constexpr std::string_view kInstruction =
    "Draft this section of a legal document. Write plausible section prose grounded in the "
    "brief below and, if provided, the in-scope document text. Reply with the section's body "
    "text only \u2014 no heading, no metadata.\n\n";

}  // namespace

std::string section_prompt(const domain::drafting::DraftSection& section,
                           const DraftingContext& context) {
  std::string prompt = "DRAFT_SECTION_REQUEST\n";
  prompt += kInstruction;
  // An absent brief and one of nothing but white space give the same prompt, without an empty
  // heading.
  if (context.draft_brief) {
    std::string_view brief = base::trim_white_space(*context.draft_brief);
    if (!brief.empty()) {
      prompt += "ABOUT THIS DOCUMENT: ";
      prompt += neutralise_delimiters(brief);
      prompt += "\n\n";
    }
  }
  prompt += "SECTION_TITLE\t";
  prompt += neutralise_delimiters(section.title);
  prompt += "\nBRIEF: ";
  prompt += neutralise_delimiters(section.brief);
  prompt += '\n';
  if (context.document_blocks) {
    prompt += '\n';
    // Added as it stands, unlike the title and briefs: the blocks come already rendered, and
    // neutralising them here could alter their own delimiters.
    prompt += *context.document_blocks;
  }
  return prompt;
}

providers::ModelRequest section_request(const domain::drafting::DraftSection& section,
                                        const DraftingContext& context) {
  std::vector<std::string_view> extra;
  // Holds a view into the context, not a copy, so the context must stay alive until the system
  // prompt is built.
  if (context.governing_law) extra.push_back(*context.governing_law);
  providers::ModelRequest request{.tag = "draft-section-" + section.id.to_string(), .messages = {}};
  request.messages.push_back(providers::text_message(providers::MessageRole::kSystem,
                                                     providers::build_system_prompt(extra)));
  request.messages.push_back(
      providers::text_message(providers::MessageRole::kUser, section_prompt(section, context)));
  return request;
}

// The index travels with the outcome so that calls ending out of order can still be reported in
// section order. The client is dereferenced unchecked and must be set.
SectionDraftResult draft_section_task(const domain::drafting::DraftSection& section,
                                      std::size_t index, const DraftingContext& context) {
  return {
      .index = index,
      .section_id = section.id,
      .outcome = providers::collect_reply(*context.client, section_request(section, context), {})};
}

}  // namespace pelr::drafting
