/*
 * Turns the JSON arguments of each drafting command into a call on the layer below, and the result
 * back into JSON text. The bodies share one shape: read an argument, return its error at once, and
 * start the work only when the last one has been read, so each later `*` on an argument acts on a
 * value. Changes go through `state.commands` and plain reads through `state.read_pool`;
 * `run_draft` gets the whole state because it needs both. The bodies keep nothing between calls,
 * and `kBodies` pairs them with the command names that `draft_command_bodies` hands out.
 */
#include "drafting/draft_command_bodies.h"

#include <array>
#include <utility>
#include <vector>

#include "base/json/writer.h"
#include "domain/drafting/draft_section_json.h"
#include "drafting/docx_writer.h"
#include "drafting/draft_json.h"
#include "drafting/draft_view.h"
#include "drafting/export_file.h"
#include "drafting/run_draft.h"
#include "host/byte_array_json.h"
#include "readmodel/draft_queries.h"

namespace pelr::drafting {

namespace {

// The matter's drafts, last changed first; a draft that went away between the
// two reads is left out.
Result<std::vector<readmodel::Draft>> list_drafts(const base::sqlite::Pool& pool,
                                                  const Uuid& matter_id) {
  auto ids = readmodel::list_draft_ids_by_matter(pool, matter_id);
  if (!ids) return std::unexpected(std::move(ids.error()));
  std::vector<readmodel::Draft> drafts;
  // The number of ids is an upper bound: with A, B and C listed and B deleted before its own read,
  // the result is A, C in the order of the ids.
  drafts.reserve(ids->size());
  for (const Uuid& id : *ids) {
    auto draft = readmodel::find_draft(pool, id);
    // A read error on one draft fails the whole list, unlike a missing draft, so a shorter list
    // does not hide a failed read.
    if (!draft) return std::unexpected(std::move(draft.error()));
    // The outer layer of `draft` carries the read error and the inner one tells whether the row
    // exists, so it takes two dereferences to reach the record.
    if (*draft) drafts.push_back(std::move(**draft));
  }
  return drafts;
}

Result<std::string> list_drafts_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  return host::as_json(list_drafts(state.read_pool, *matter_id));
}

Result<std::string> create_draft_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto title = args.required<std::string>("title");
  if (!title) return fail(std::move(title.error()));
  return host::as_json(actors::ask_command(
      state.commands, actors::CreateDraft{.matter_id = *matter_id, .title = std::move(*title)}));
}

Result<std::string> set_draft_brief_body(const json::Arguments& args, const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  auto brief = args.required<std::string>("brief");
  if (!brief) return fail(std::move(brief.error()));
  return host::as_null(actors::ask_command(
      state.commands, actors::SetDraftBrief{.draft_id = *draft_id, .brief = std::move(*brief)}));
}

Result<std::string> delete_draft_body(const json::Arguments& args, const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  return host::as_null(actors::ask_command(state.commands, actors::DeleteDraft{*draft_id}));
}

Result<std::string> add_section_body(const json::Arguments& args, const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  auto title = args.required<std::string>("title");
  if (!title) return fail(std::move(title.error()));
  auto brief = args.required<std::string>("brief");
  if (!brief) return fail(std::move(brief.error()));
  // The actor's answer is the new section itself, so the caller learns the id that the edit and
  // remove commands need.
  return host::as_json(actors::ask_command(
      state.commands,
      actors::AddSection{
          .draft_id = *draft_id, .title = std::move(*title), .brief = std::move(*brief)}));
}

Result<std::string> edit_section_body(const json::Arguments& args, const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  auto section_id = args.required<Uuid>("sectionId");
  if (!section_id) return fail(std::move(section_id.error()));
  // Title and brief are both required, so a caller that changes one sends the other as well. With
  // `sectionId` and `brief` both unreadable, the answer is the error for `sectionId`.
  auto title = args.required<std::string>("title");
  if (!title) return fail(std::move(title.error()));
  auto brief = args.required<std::string>("brief");
  if (!brief) return fail(std::move(brief.error()));
  return host::as_null(
      actors::ask_command(state.commands, actors::EditSection{.draft_id = *draft_id,
                                                              .section_id = *section_id,
                                                              .title = std::move(*title),
                                                              .brief = std::move(*brief)}));
}

Result<std::string> edit_section_text_body(const json::Arguments& args,
                                           const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  auto section_id = args.required<Uuid>("sectionId");
  if (!section_id) return fail(std::move(section_id.error()));
  auto text = args.required<std::string>("text");
  if (!text) return fail(std::move(text.error()));
  return host::as_null(actors::ask_command(
      state.commands,
      actors::EditSectionText{
          .draft_id = *draft_id, .section_id = *section_id, .text = std::move(*text)}));
}

Result<std::string> remove_section_body(const json::Arguments& args, const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  auto section_id = args.required<Uuid>("sectionId");
  if (!section_id) return fail(std::move(section_id.error()));
  return host::as_null(actors::ask_command(
      state.commands, actors::RemoveSection{.draft_id = *draft_id, .section_id = *section_id}));
}

Result<std::string> run_draft_body(const json::Arguments& args, const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  // An error here means that the run could not be set up or that a section's start could not be
  // recorded. A section that fails to draft is reported as failed on its own, and the answer is
  // still null.
  return host::as_null(run_draft(state, *draft_id));
}

Result<std::string> get_draft_view_body(const json::Arguments& args, const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  auto view = get_draft_view(state.read_pool, *draft_id);
  if (!view) return fail(std::move(view.error()));
  json::Writer w;
  write_draft_view(w, *view);
  return w.take();
}

Result<std::string> render_draft_body(const json::Arguments& args, const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  auto bytes = render_draft_docx(state.read_pool, *draft_id);
  if (!bytes) return fail(std::move(bytes.error()));
  // A DOCX is a ZIP archive, whose bytes are in general not valid UTF-8, so it travels as numbers
  // rather than as a JSON string.
  return host::byte_array_json(*bytes);
}

Result<std::string> export_draft_body(const json::Arguments& args, const host::AppState& state) {
  auto draft_id = args.required<Uuid>("draftId");
  if (!draft_id) return fail(std::move(draft_id.error()));
  auto path = args.required<std::string>("path");
  if (!path) return fail(std::move(path.error()));
  // Render first, write second: when the draft is gone or packing fails, the function returns
  // before the target is touched, and a file already there keeps its content.
  auto bytes = render_draft_docx(state.read_pool, *draft_id);
  if (!bytes) return fail(std::move(bytes.error()));
  return host::as_null(replace_file(state.data_dir, *path, *bytes));
}

// The array's length is deduced from its entries, so a new body needs only its own line here. One
// left out cannot be reached from other files, since the bodies sit in the unnamed namespace.
constexpr std::array kBodies{
    host::NamedCommand{"list_drafts", list_drafts_body},
    host::NamedCommand{"create_draft", create_draft_body},
    host::NamedCommand{"set_draft_brief", set_draft_brief_body},
    host::NamedCommand{"delete_draft", delete_draft_body},
    host::NamedCommand{"add_section", add_section_body},
    host::NamedCommand{"edit_section", edit_section_body},
    host::NamedCommand{"edit_section_text", edit_section_text_body},
    host::NamedCommand{"remove_section", remove_section_body},
    host::NamedCommand{"run_draft", run_draft_body},
    host::NamedCommand{"get_draft_view", get_draft_view_body},
    host::NamedCommand{"render_draft", render_draft_body},
    host::NamedCommand{"export_draft", export_draft_body},
};

}  // namespace

std::span<const host::NamedCommand> draft_command_bodies() {
  // `kBodies` has static storage duration, so the span stays valid for the life of the program and
  // the caller owns nothing.
  return kBodies;
}

}  // namespace pelr::drafting
