#pragma once

// The documents family: attaching, detaching, extracting and reading
// documents (documents/document_commands/document_command_bodies.h), and two
// that compute from their arguments alone:
//
//   locate_quote_in_runs  runs [text], quote text   -> SpanMatch, or null when not found
//   find_in_runs          runs [text], needle text  -> [SpanMatch]
//
// (domain/citations/run_matching.h).
// SpanMatch is written {"slices":[{"runIndex":n,"charStart":n,"charLen":n},...]},
// counts in characters of the runs as sent.

#include "ipc/command_table.h"

namespace pelr::ipc {

void define_document_commands(CommandTable& table);

}  // namespace pelr::ipc
