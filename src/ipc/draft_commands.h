#pragma once

// The bodies of the drafting family: drafts, their sections, the run, the
// view, and the DOCX preview and export (drafting/draft_command_bodies.h).

#include "ipc/command_table.h"

namespace pelr::ipc {

void define_draft_commands(CommandTable& table);

}  // namespace pelr::ipc
