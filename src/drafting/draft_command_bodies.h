#pragma once

// The IPC faces of the drafting commands. Each body reads its arguments in the
// listed order (the first argument error is its answer and nothing runs),
// borrows the AppState for the call, and answers with the JSON text of its
// value or an error whose message the page shows unchanged:
//
//   list_drafts        matterId                        -> [Draft], last changed first
//   create_draft       matterId, title                 -> Draft
//   set_draft_brief    draftId, brief                  -> null
//   delete_draft       draftId                         -> null
//   add_section        draftId, title, brief           -> DraftSection
//   edit_section       draftId, sectionId, title, brief -> null
//   edit_section_text  draftId, sectionId, text        -> null
//   remove_section     draftId, sectionId              -> null
//   run_draft          draftId                         -> null once the whole run is over
//   get_draft_view     draftId                         -> DraftView (draft_view.h)
//   render_draft       draftId                         -> the DOCX bytes as [0-255, ...]
//   export_draft       draftId, path                   -> null
//
// Changes are one ask of the command actor each, whose refusals and ask
// failures come back as they are; reads go to the read-model pool. Texts are
// passed on exactly as received: the rules and limits are the draft
// decision's.
//
// Bodies run on worker threads, several at once, and block; the list is
// immutable.

#include <span>

#include "host/command_answer.h"

namespace pelr::drafting {

std::span<const host::NamedCommand> draft_command_bodies();

}  // namespace pelr::drafting
