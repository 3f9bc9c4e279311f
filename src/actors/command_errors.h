#pragma once

// The failures that the command actor adds of its own. Everything else it
// replies is another layer's error passed on unchanged: a decision's refusal,
// the event store's error (a conflict, an overflow, a decoding or SQL failure),
// a read query's error, an ask error of the settings domain actor.
//
//   kStreamOverflow   "{kind} stream {stream id} has overflowed u32::MAX": a
//                     chat, scope, table or draft stream whose head is at the
//                     last version, so a ready event cannot follow
//   kNoEventStored    an append that returned no stored event where the request
//                     needs one (texts below); cannot happen with a sound store
//   kAlreadyAttached  "{source path} is already attached to this matter"
//
// Pure; any thread.

#include <string_view>

#include "base/error.h"
#include "base/uuid.h"

namespace pelr::actors {

enum class CommandError { kStreamOverflow, kNoEventStored, kAlreadyAttached };

// The streams to which ready events are appended at their head.
enum class HeadStream { kChat, kScope, kTable, kDraft };

Error stream_overflow_error(HeadStream kind, std::string_view stream_id);

// "chat stream {} accepted the turn but returned no event", and for tables and
// drafts "{kind} stream {} accepted the event but returned no event".
Error head_no_event_error(HeadStream kind, std::string_view stream_id);

// "{kind} {id} create appended no event — unreachable, {Command}::Create always
// emits exactly one Created", for "workflow", "table" and "draft".
Error create_no_event_error(std::string_view kind, const Uuid& id);

// "table {} add-column appended no ColumnAdded event — unreachable,
// TableCommand::AddColumn always emits exactly one".
Error add_column_no_event_error(const Uuid& table_id);

// "draft {} add-section appended no SectionAdded event — unreachable,
// DraftCommand::AddSection always emits exactly one".
Error add_section_no_event_error(const Uuid& draft_id);

Error already_attached_error(std::string_view source_path);

}  // namespace pelr::actors
