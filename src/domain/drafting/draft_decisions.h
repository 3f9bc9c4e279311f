#pragma once

// The draft decision: one `DraftCommand` and the draft's folded state in, the
// events to append (none or one) or a `DraftError` out.
//
// Pure but for the id of an added section, drawn from `new_id` only after
// every check has passed. Every instant comes in the command. The command
// actor rehydrates draft_stream_id(id), calls the decision, appends what it
// returns and replies with the error's message unchanged. Section outcomes
// (started, drafted, failed) are never decided here: the actor appends them
// as they come.
//
// Checks run in the order listed; the first that fails decides:
//   CreateDraft      title blank, title over 200 characters; the state is not
//                    looked at -> `created`
//   SetDraftBrief    no draft; brief over 100000 characters -> `briefSet` (an empty
//                    brief, or the current one, still yields the event)
//   AddSection       no draft; section title; section brief -> `sectionAdded` with a new id
//   RemoveSection    no draft; no such section -> `sectionRemoved`
//   EditSection      no draft; no such section; section title; section brief ->
//                    `sectionEdited`, also when nothing changes
//   EditSectionText  no draft; no such section; text blank (no upper limit) ->
//                    `sectionTextEdited`
//   DeleteDraft      no draft -> no event and no error; else `deleted`
// "No draft" is a stream that was never created or was deleted (kNotFound).
// Texts go into the events exactly as received; blank and length as in
// text_limits.h.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/drafting/draft_aggregate.h"
#include "domain/drafting/draft_event.h"
#include "domain/drafting/draft_section.h"
#include "domain/id_source.h"

namespace pelr::domain::drafting {

inline constexpr std::size_t kDraftTitleMaxChars = 200;
inline constexpr std::size_t kSectionTitleMaxChars = 200;
inline constexpr std::size_t kSectionBriefMaxChars = 20000;
inline constexpr std::size_t kDraftBriefMaxChars = 100000;

struct CreateDraft {
  Uuid matter_id;
  std::string title;
};

struct SetDraftBrief {
  std::string brief;
};

struct AddSection {
  std::string title;
  std::string brief;
};

struct RemoveSection {
  Uuid section_id;
};

struct EditSection {
  Uuid section_id;
  std::string title;
  std::string brief;
};

struct EditSectionText {
  Uuid section_id;
  std::string text;
  UtcTime edited_at;
};

struct DeleteDraft {
  UtcTime deleted_at;
};

using DraftCommand = std::variant<CreateDraft, SetDraftBrief, AddSection, RemoveSection,
                                  EditSection, EditSectionText, DeleteDraft>;

// In declaration order, with their messages (the dash is U+2014 with a blank
// on each side):
//   kEmptyTitle            "a draft title must not be empty"
//   kTitleTooLong          "a draft title must be at most 200 characters"
//   kEmptySectionTitle     "a section title must not be empty"
//   kSectionTitleTooLong   "a section title must be at most 200 characters"
//   kEmptyBrief            "a section brief must not be empty"
//   kBriefTooLong          "a section brief must be at most 20000 characters"
//   kDocumentBriefTooLong  "a draft brief must be at most 100000 characters — attach long
//                          source material as a document instead"
//   kEmptyText             "a section's text must not be empty — remove the section instead"
//   kNotFound              "this draft does not exist"
//   kSectionNotFound       "this section does not exist on the draft"
enum class DraftError {
  kEmptyTitle,
  kTitleTooLong,
  kEmptySectionTitle,
  kSectionTitleTooLong,
  kEmptyBrief,
  kBriefTooLong,
  kDocumentBriefTooLong,
  kEmptyText,
  kNotFound,
  kSectionNotFound,
};

std::string draft_error_message(DraftError error);

// kEmptySectionTitle when blank, kSectionTitleTooLong over 200 characters.
Result<void> validate_section_title(std::string_view title);
// kEmptyBrief when blank, kBriefTooLong over 20000 characters.
Result<void> validate_section_brief(std::string_view brief);

// True when a section of `sections` has the id.
bool find_section(const std::vector<DraftSection>& sections, const Uuid& section_id);

Result<std::vector<DraftEvent>> decide_draft_command(const DraftAggregate& state,
                                                     const DraftCommand& command,
                                                     const IdSource& new_id = random_id);

}  // namespace pelr::domain::drafting
