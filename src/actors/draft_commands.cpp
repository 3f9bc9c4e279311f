// Drafts: the aggregate shape on "draft-" + id with the draft decision, and the
// head shape for the section outcomes of a draft run; the three draft tables
// follow both. No request looks at the matter.

#include <utility>
#include <variant>

#include "actors/command_handlers.h"
#include "actors/command_patterns.h"
#include "domain/drafting/draft_aggregate.h"
#include "domain/stream_ids.h"
#include "readmodel/draft_rows.h"

namespace pelr::actors {

namespace drafting = domain::drafting;

namespace {

// Used by both paths below, so a failed row update is logged under the draft's id whether the
// event came from a decision or from a section outcome.
ProjectionLog draft_log(const Uuid& draft_id) {
  return {kProjectionFailed, "draft_id", draft_id};
}

// The id is captured by value, so the returned function does not depend on the caller's reference.
// The event parameter is generic, which lets the aggregate and the head shape share it.
auto apply_draft_rows(const Uuid& draft_id) {
  return [draft_id](readmodel::RowWriter& rows, const auto& event) {
    return readmodel::apply_draft_event(rows, draft_id, event);
  };
}

// Returns the stored events instead of dropping them, because creating a draft and adding a
// section build their replies from them.
auto run_draft_command(const CommandActorState& state, const Uuid& draft_id,
                       const drafting::DraftCommand& command) {
  return run_aggregate_pattern<drafting::DraftAggregate>(
      state, domain::draft_stream_id(draft_id),
      [&](const drafting::DraftAggregate& draft) {
        return drafting::decide_draft_command(draft, command);
      },
      apply_draft_rows(draft_id), draft_log(draft_id));
}

}  // namespace

// Drops the stored events, so a command that yields none still counts as success here. Deleting a
// matter and sweeping orphans also come through this function, once per draft.
Result<void> execute_draft_command(const CommandActorState& state, const Uuid& draft_id,
                                   const drafting::DraftCommand& command) {
  auto stored = run_draft_command(state, draft_id, command);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return {};
}

Result<readmodel::Draft> handle(const CommandActorState& state, CreateDraft request) {
  // The id is made before the command runs, since it names the stream, keys the rows and goes back
  // in the reply.
  Uuid draft_id = Uuid::new_v4();
  // The title is copied into the command, not moved, because the reply below still needs it.
  auto stored = run_draft_command(
      state, draft_id,
      drafting::CreateDraft{.matter_id = request.matter_id, .title = request.title});
  if (!stored) return std::unexpected(std::move(stored.error()));
  // Must come before front(), which is undefined on an empty list.
  if (stored->empty()) return std::unexpected(create_no_event_error("draft", draft_id));
  UtcTime created = stored->front().created_utc;
  // Put together from the request and the first stored event, without reading the draft tables.
  // Both times are that event's own, so they agree with the log and no second clock reading is
  // taken.
  return readmodel::Draft{.id = draft_id,
                          .matter_id = request.matter_id,
                          .title = std::move(request.title),
                          .brief = std::nullopt,
                          .sections = {},
                          .created_at = created,
                          .updated_at = created};
}

Result<void> handle(const CommandActorState& state, SetDraftBrief request) {
  return execute_draft_command(state, request.draft_id,
                               drafting::SetDraftBrief{std::move(request.brief)});
}

Result<drafting::DraftSection> handle(const CommandActorState& state, AddSection request) {
  auto stored = run_draft_command(
      state, request.draft_id,
      drafting::AddSection{.title = std::move(request.title), .brief = std::move(request.brief)});
  if (!stored) return std::unexpected(std::move(stored.error()));
  // The request holds only a title and a brief, so the complete section is taken from the first
  // SectionAdded event. Success without such an event is reported as an error below.
  for (const auto& event : *stored) {
    if (const auto* added = std::get_if<drafting::SectionAdded>(&event.data)) {
      return added->section;
    }
  }
  return std::unexpected(add_section_no_event_error(request.draft_id));
}

Result<void> handle(const CommandActorState& state, RemoveSection request) {
  return execute_draft_command(state, request.draft_id,
                               drafting::RemoveSection{request.section_id});
}

Result<void> handle(const CommandActorState& state, EditSectionText request) {
  // The clock is read here and the time travels inside the command.
  return execute_draft_command(state, request.draft_id,
                               drafting::EditSectionText{.section_id = request.section_id,
                                                         .text = std::move(request.text),
                                                         .edited_at = state.now()});
}

Result<void> handle(const CommandActorState& state, EditSection request) {
  return execute_draft_command(state, request.draft_id,
                               drafting::EditSection{.section_id = request.section_id,
                                                     .title = std::move(request.title),
                                                     .brief = std::move(request.brief)});
}

Result<void> handle(const CommandActorState& state, DeleteDraft request) {
  return execute_draft_command(state, request.draft_id,
                               drafting::DeleteDraft{.deleted_at = state.now()});
}

Result<void> handle(const CommandActorState& state, RecordSection request) {
  // The event arrives ready-made in the request, so no decision function is passed. Moving it out
  // leaves the request's draft id intact for the other arguments.
  return record_at_head<drafting::DraftEventCodec>(
      state, domain::draft_stream_id(request.draft_id), HeadStream::kDraft,
      std::move(request.event), apply_draft_rows(request.draft_id), draft_log(request.draft_id));
}

}  // namespace pelr::actors
