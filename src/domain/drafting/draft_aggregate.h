#pragma once

// `DraftAggregate`: a draft's state folded from its stream, what the draft
// decision works on.
//
// `Created` makes it exist with its matter and title (sections, brief and
// generation entries stay); `BriefSet` with a text that is empty or Unicode
// White_Space only removes the brief, any other text becomes the brief
// untrimmed. `SectionAdded` appends; `SectionRemoved` drops every section with
// the id; `SectionEdited` retitles the first section with the id in place. Both
// also drop the id's generation entry, so the section is pending again. The four
// generation events set the entry of their id whether or not such a section is
// listed; an id with no entry is pending. `Deleted` clears `exists`, the
// sections and the entries and keeps the matter, title and brief.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/uuid.h"
#include "domain/drafting/draft_event.h"
#include "domain/drafting/draft_section.h"
#include "domain/generation_state.h"

namespace pelr::domain::drafting {

struct SectionGeneration {
  GenerationState state = GenerationState::kPending;
  std::optional<std::string> text;
  std::optional<std::string> error;

  friend bool operator==(const SectionGeneration&, const SectionGeneration&) = default;
};

struct DraftAggregate {
  using Codec = DraftEventCodec;

  bool exists = false;
  std::optional<Uuid> matter_id;
  std::string title;
  std::optional<std::string> brief;
  std::vector<DraftSection> sections;
  std::map<Uuid, SectionGeneration> generation;

  void apply(const DraftEvent& event);

  friend bool operator==(const DraftAggregate&, const DraftAggregate&) = default;
};

}  // namespace pelr::domain::drafting
