/*
 * Rebuilds a draft's state by visiting one event at a time, with a separate handler for each event
 * type. Handlers take the event as fact and refuse nothing, since decide_draft_command judges
 * commands before their events exist. The result therefore depends on applying the events in
 * stream order.
 */
#include "domain/drafting/draft_aggregate.h"

#include <algorithm>

#include "base/unicode.h"
#include "domain/overloaded.h"

namespace pelr::domain::drafting {

void DraftAggregate::apply(const DraftEvent& event) {
  std::visit(
      overloaded{
          [&](const Created& e) {
            exists = true;
            matter_id = e.matter_id;
            title = e.title;
          },
          [&](const BriefSet& e) {
            if (base::trim_white_space(e.brief).empty()) {
              brief.reset();
            } else {
              brief = e.brief;
            }
          },
          [&](const SectionAdded& e) { sections.push_back(e.section); },
          [&](const SectionRemoved& e) {
            std::erase_if(sections, [&](const DraftSection& s) { return s.id == e.section_id; });
            // Section list and generation map are linked only by id, so both must be updated;
            // otherwise the map would keep an entry for a section that is gone.
            generation.erase(e.section_id);
          },
          [&](const SectionEdited& e) {
            // An unknown id leaves the sections alone, though the erase below still runs.
            auto it = std::ranges::find(sections, e.section_id, &DraftSection::id);
            if (it != sections.end()) {
              it->title = e.title;
              it->brief = e.brief;
            }
            generation.erase(e.section_id);
          },
          [&](const SectionStarted& e) {
            // The entry is replaced whole, not patched, so a section that was done with a text and
            // starts again keeps neither that text nor an earlier error.
            generation[e.section_id] = SectionGeneration{.state = GenerationState::kGenerating};
          },
          [&](const SectionDrafted& e) {
            generation[e.section_id] =
                SectionGeneration{.state = GenerationState::kDone, .text = e.text};
          },
          [&](const SectionTextEdited& e) {
            generation[e.section_id] =
                SectionGeneration{.state = GenerationState::kDone, .text = e.text};
          },
          [&](const SectionFailed& e) {
            generation[e.section_id] =
                SectionGeneration{.state = GenerationState::kError, .error = e.error};
          },
          [&](const Deleted&) {
            exists = false;
            sections.clear();
            generation.clear();
          },
      },
      event);
}

}  // namespace pelr::domain::drafting
