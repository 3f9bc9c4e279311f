/*
 * Builds the errors that command requests answer with, each pairing a CommandError kind with a
 * formatted text. The four errors for a missing event share kNoEventStored, so only their text
 * tells them apart. Two small helpers turn a stream kind or aggregate word into the wording used
 * inside those texts.
 */
#include "actors/command_errors.h"

#include <fmt/format.h>

#include "base/input_excerpt.h"

namespace pelr::actors {

namespace {

// kDraft leaves the switch and shares the final return, which also gives a value outside the enum
// a word.
std::string_view kind_word(HeadStream kind) {
  switch (kind) {
    case HeadStream::kChat:
      return "chat";
    case HeadStream::kScope:
      return "scope";
    case HeadStream::kTable:
      return "table";
    case HeadStream::kDraft:
      break;
  }
  return "draft";
}

// Any word other than "workflow" or "table" yields DraftCommand, so a new aggregate needs its own
// line here.
std::string_view command_type(std::string_view kind) {
  if (kind == "workflow") return "WorkflowCommand";
  if (kind == "table") return "TableCommand";
  return "DraftCommand";
}

}  // namespace

Error stream_overflow_error(HeadStream kind, std::string_view stream_id) {
  return Error(CommandError::kStreamOverflow,
               fmt::format("{} stream {} has overflowed u32::MAX", kind_word(kind), stream_id));
}

// A chat stream reads "accepted the turn"; scope, table and draft streams read "accepted the
// event".
Error head_no_event_error(HeadStream kind, std::string_view stream_id) {
  std::string_view what = kind == HeadStream::kChat ? "turn" : "event";
  return Error(CommandError::kNoEventStored,
               fmt::format("{} stream {} accepted the {} but returned no event", kind_word(kind),
                           stream_id, what));
}

// `kind` is used twice: "table" opens the text and also selects TableCommand::Create later in it.
Error create_no_event_error(std::string_view kind, const Uuid& id) {
  return Error(CommandError::kNoEventStored,
               fmt::format("{} {} create appended no event \u2014 unreachable, {}::Create always "
                           "emits exactly one Created",
                           kind, id.to_string(), command_type(kind)));
}

Error add_column_no_event_error(const Uuid& table_id) {
  return Error(CommandError::kNoEventStored,
               fmt::format("table {} add-column appended no ColumnAdded event \u2014 unreachable, "
                           "TableCommand::AddColumn always emits exactly one",
                           table_id.to_string()));
}

Error add_section_no_event_error(const Uuid& draft_id) {
  return Error(CommandError::kNoEventStored,
               fmt::format("draft {} add-section appended no SectionAdded event \u2014 "
                           "unreachable, DraftCommand::AddSection always emits exactly one",
                           draft_id.to_string()));
}

// The path goes through input_excerpt rather than into the message directly.
Error already_attached_error(std::string_view source_path) {
  return Error(CommandError::kAlreadyAttached, fmt::format("{} is already attached to this matter",
                                                           base::input_excerpt(source_path)));
}

}  // namespace pelr::actors
