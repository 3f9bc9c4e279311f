/*
 * Judges a draft command against the folded state and answers with events or with an error whose
 * message is ready to show. Each command type has its own handler, which runs its checks in a
 * fixed order and leaves at the first failure. The handlers share small helpers for the existence
 * and text checks, and refusals start in refuse, which pairs the error code with its wording.
 * Nothing here changes the state; that happens when DraftAggregate::apply folds the returned
 * events.
 */
#include "domain/drafting/draft_decisions.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "domain/overloaded.h"
#include "domain/text_limits.h"

namespace pelr::domain::drafting {
namespace {

using Events = std::vector<DraftEvent>;

// Returning the bare unexpected, not a Result, lets the same call serve functions with different
// value types, such as Result<void> and Result<Events>.
std::unexpected<Error> refuse(DraftError error) {
  return fail(error, draft_error_message(error));
}

// The checks every command on one section of a live draft starts with.
Result<void> check_section(const DraftAggregate& state, const Uuid& section_id) {
  // The draft is tested first because a deleted one has no sections left: the other order would
  // report a missing section where the whole draft is gone.
  if (!state.exists) return refuse(DraftError::kNotFound);
  if (!find_section(state.sections, section_id)) return refuse(DraftError::kSectionNotFound);
  return {};
}

// Shared by adding and editing, so both hold a section to the same limits. When both texts are
// bad, only the title's error is reported.
Result<void> check_section_texts(std::string_view title, std::string_view brief) {
  if (auto ok = validate_section_title(title); !ok) return ok;
  return validate_section_brief(brief);
}

}  // namespace

// The limits in the messages are formatted from the same constants the checks use, so changing a
// constant changes both together.
std::string draft_error_message(DraftError error) {
  switch (error) {
    case DraftError::kEmptyTitle:
      return "a draft title must not be empty";
    case DraftError::kTitleTooLong:
      return fmt::format("a draft title must be at most {} characters", kDraftTitleMaxChars);
    case DraftError::kEmptySectionTitle:
      return "a section title must not be empty";
    case DraftError::kSectionTitleTooLong:
      return fmt::format("a section title must be at most {} characters", kSectionTitleMaxChars);
    case DraftError::kEmptyBrief:
      return "a section brief must not be empty";
    case DraftError::kBriefTooLong:
      return fmt::format("a section brief must be at most {} characters", kSectionBriefMaxChars);
    case DraftError::kDocumentBriefTooLong:
      return fmt::format(
          "a draft brief must be at most {} characters — attach long source material as a "
          "document instead",
          kDraftBriefMaxChars);
    case DraftError::kEmptyText:
      return "a section's text must not be empty — remove the section instead";
    case DraftError::kNotFound:
      return "this draft does not exist";
    case DraftError::kSectionNotFound:
      return "this section does not exist on the draft";
  }
  // The switch has no default, which lets a compiler warn when a new enumerator lacks a message.
  // Getting here is undefined behaviour, so each DraftError value needs its case above.
  std::unreachable();
}

Result<void> validate_section_title(std::string_view title) {
  // Blank is tested before length, so an overlong title made only of blanks is reported as empty.
  // A title of exactly 200 characters passes; 201 is refused.
  if (is_blank(title)) return refuse(DraftError::kEmptySectionTitle);
  if (is_longer_than(title, kSectionTitleMaxChars)) return refuse(DraftError::kSectionTitleTooLong);
  return {};
}

Result<void> validate_section_brief(std::string_view brief) {
  if (is_blank(brief)) return refuse(DraftError::kEmptyBrief);
  if (is_longer_than(brief, kSectionBriefMaxChars)) return refuse(DraftError::kBriefTooLong);
  return {};
}

// Compares ids only and scans the list from the front; an empty list gives false.
bool find_section(const std::vector<DraftSection>& sections, const Uuid& section_id) {
  return std::ranges::find(sections, section_id, &DraftSection::id) != sections.end();
}

// The state is read only, so a second command decided on the same state does not see the first
// one's events. Fold them in before deciding again.
Result<std::vector<DraftEvent>> decide_draft_command(const DraftAggregate& state,
                                                     const DraftCommand& command,
                                                     const IdSource& new_id) {
  // std::visit needs the same return type from every handler, hence the explicit Result<Events> on
  // each lambda.
  return std::visit(overloaded{
                        [&](const CreateDraft& c) -> Result<Events> {
                          if (is_blank(c.title)) return refuse(DraftError::kEmptyTitle);
                          if (is_longer_than(c.title, kDraftTitleMaxChars)) {
                            return refuse(DraftError::kTitleTooLong);
                          }
                          return Events{Created{c.matter_id, c.title}};
                        },
                        [&](const SetDraftBrief& c) -> Result<Events> {
                          if (!state.exists) return refuse(DraftError::kNotFound);
                          // Blank is not refused here, unlike for a section's brief: a blank text
                          // is how the draft's brief is removed, which apply does when it folds
                          // the event.
                          if (is_longer_than(c.brief, kDraftBriefMaxChars)) {
                            return refuse(DraftError::kDocumentBriefTooLong);
                          }
                          return Events{BriefSet{c.brief}};
                        },
                        [&](const AddSection& c) -> Result<Events> {
                          if (!state.exists) return refuse(DraftError::kNotFound);
                          if (auto ok = check_section_texts(c.title, c.brief); !ok)
                            return fail(ok.error());
                          // The id is fixed in the event itself, so replaying the stream gives the
                          // section the same id each time instead of drawing a new one.
                          return Events{SectionAdded{DraftSection{new_id(), c.title, c.brief}}};
                        },
                        [&](const RemoveSection& c) -> Result<Events> {
                          // The check yields a Result<void>, so its error has to be wrapped again
                          // to fit this handler's Result<Events>.
                          if (auto ok = check_section(state, c.section_id); !ok)
                            return fail(ok.error());
                          return Events{SectionRemoved{c.section_id}};
                        },
                        [&](const EditSection& c) -> Result<Events> {
                          if (auto ok = check_section(state, c.section_id); !ok)
                            return fail(ok.error());
                          if (auto ok = check_section_texts(c.title, c.brief); !ok)
                            return fail(ok.error());
                          return Events{SectionEdited{c.section_id, c.title, c.brief}};
                        },
                        [&](const EditSectionText& c) -> Result<Events> {
                          if (auto ok = check_section(state, c.section_id); !ok)
                            return fail(ok.error());
                          if (is_blank(c.text)) return refuse(DraftError::kEmptyText);
                          return Events{SectionTextEdited{c.section_id, c.text, c.edited_at}};
                        },
                        [&](const DeleteDraft& c) -> Result<Events> {
                          // An empty list is a success, so deleting twice does no harm and adds no
                          // second event.
                          if (!state.exists) return Events{};
                          return Events{Deleted{c.deleted_at}};
                        },
                    },
                    command);
}

}  // namespace pelr::domain::drafting
