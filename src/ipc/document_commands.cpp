/*
 * Exposes run matching as two commands and fills the documents part of the command table. Both
 * handlers read their arguments in order, return the first argument error as it stands, and write
 * matches through one shared function, so a slice looks the same in either answer. Registration
 * adds these two as stateless bodies and then the two lists supplied by the documents module.
 */
#include "ipc/document_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "documents/document_commands/document_command_bodies.h"
#include "domain/citations/run_matching.h"

namespace pelr::ipc {

namespace {

namespace citations = domain::citations;

// Appends one complete object to the writer, so it serves both as a whole answer and as an array
// element. Slices keep the match's order; a match without slices still gets an empty array.
void write_span_match(json::Writer& w, const citations::SpanMatch& match) {
  w.begin_object();
  w.key("slices");
  w.begin_array();
  for (const citations::RunSlice& slice : match.slices) {
    w.begin_object();
    w.key("runIndex");
    w.integer(slice.run_index);
    w.key("charStart");
    w.integer(slice.char_start);
    w.key("charLen");
    w.integer(slice.char_len);
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

CommandResult locate_quote_in_runs(const json::Arguments& args) {
  auto runs = args.required<std::vector<std::string>>("runs");
  if (!runs) return std::unexpected(std::move(runs.error()));
  auto quote = args.required<std::string>("quote");
  if (!quote) return std::unexpected(std::move(quote.error()));
  const std::optional<citations::SpanMatch> match = citations::locate_quote_in_runs(*runs, *quote);
  json::Writer w;
  if (match) {
    write_span_match(w, *match);
  } else {
    // Not finding the quote is a successful answer, kept apart from the error that a missing
    // argument gives.
    w.null();
  }
  return w.take();
}

CommandResult find_in_runs(const json::Arguments& args) {
  auto runs = args.required<std::vector<std::string>>("runs");
  if (!runs) return std::unexpected(std::move(runs.error()));
  auto needle = args.required<std::string>("needle");
  if (!needle) return std::unexpected(std::move(needle.error()));
  json::Writer w;
  // The array is opened before the search, so no match gives [] and not null.
  w.begin_array();
  for (const citations::SpanMatch& match : citations::find_in_runs(*runs, *needle)) {
    write_span_match(w, match);
  }
  w.end_array();
  return w.take();
}

}  // namespace

void define_document_commands(CommandTable& table) {
  table.define_stateless("locate_quote_in_runs", locate_quote_in_runs);
  table.define_stateless("find_in_runs", find_in_runs);
  table.define_all(documents::document_command_bodies());
  table.define_all(documents::document_bytes_bodies());
}

}  // namespace pelr::ipc
