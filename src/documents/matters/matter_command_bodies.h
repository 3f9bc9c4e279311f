#pragma once

// The IPC faces of the matter commands. Each body reads its arguments in the
// listed order (the first argument error is its answer and nothing runs),
// borrows the AppState for the call, and answers with the JSON text of its
// value or an error whose message the page shows unchanged:
//
//   list_matters            (none)            -> [MatterSummary], newest opening first
//   get_matter              matterId          -> MatterSummary
//   create_matter           new               -> the new matter's id
//   edit_matter             matterId, details -> null
//   close_matter            matterId          -> null
//   reopen_matter           matterId          -> null
//   delete_matter           matterId          -> null
//   trust_matter_directory  matterId, path    -> null
//   list_matter_files       matterId          -> [FileEntry]
//
// Reads go to the read-model pool; every change is one ask of the command
// actor, which answers after its events are appended and its read rows
// updated, so a read after a change sees it. The actor's refusals and the
// ask's own failures ("actor is dead — cannot send message", "actor dropped
// reply sender without responding") come back as they are.
//
// Bodies run on worker threads, several at once, and block; the list is
// immutable.

#include <span>

#include "host/command_answer.h"

namespace pelr::documents {

// The nine bodies under their command names, for the dispatcher's table.
std::span<const host::NamedCommand> matter_command_bodies();

// list_matters as the early dispatcher answers it before the set-up ends:
// the same answer, once the matters and documents groups are committed and
// the flagged counts can be recalled, else once the tables are committed too.
std::span<const host::EarlyCommand> early_matter_command_bodies();

}  // namespace pelr::documents
