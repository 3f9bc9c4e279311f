#include "documents/matters/matter_command_bodies.h"

#include <array>
#include <utility>
#include <vector>

#include "documents/folder/file_entry.h"
#include "documents/matters/matter_folder_commands.h"
#include "documents/matters/matter_json.h"
#include "documents/matters/matter_summaries.h"

namespace pelr::documents {

namespace {

Result<std::string> list_matters_body(const json::Arguments&, const host::AppState& state) {
  // The roster shows each matter's row, its count of documents and its
  // flagged count, which follows the documents' extractions and every table
  // event (each counts itself in its table's row).
  return state.read_cache->answer(
      state.read_pool, "list_matters",
      {readmodel::ReadFrom::table("matters"), readmodel::ReadFrom::table("documents"),
       readmodel::ReadFrom::table("tabular_tables")},
      [&] { return list_matter_summaries_json(state.read_pool); });
}

Result<std::string> get_matter_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  return host::as_json(get_matter_summary(state.read_pool, *matter_id));
}

Result<std::string> create_matter_body(const json::Arguments& args, const host::AppState& state) {
  auto matter = args.required<NewMatter>("new");
  if (!matter) return fail(std::move(matter.error()));
  return host::as_json(actors::ask_command(
      state.commands,
      actors::CreateMatter{std::move(matter->title), std::move(matter->client),
                           matter->governing_law, std::move(matter->jurisdictions)}));
}

Result<std::string> edit_matter_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto details = args.required<MatterDetails>("details");
  if (!details) return fail(std::move(details.error()));
  return host::as_null(actors::ask_command(
      state.commands,
      actors::EditMatter{*matter_id, std::move(details->title), std::move(details->client),
                         details->governing_law, std::move(details->jurisdictions)}));
}

// close_matter, reopen_matter and delete_matter: the id, then one request.
template <class Request>
Result<std::string> matter_change_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  return host::as_null(actors::ask_command(state.commands, Request{*matter_id}));
}

Result<std::string> trust_matter_directory_body(const json::Arguments& args,
                                                const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto path = args.required<std::string>("path");
  if (!path) return fail(std::move(path.error()));
  return host::as_null(trust_matter_directory(state.commands, *matter_id, *path));
}

Result<std::string> list_matter_files_body(const json::Arguments& args,
                                           const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  return host::as_json(list_matter_files(state.read_pool, *matter_id));
}

// The roster before the set-up ends: the same listing, read once the rebuild
// has committed the matters and the documents, never through the read cache
// (the AppState's, which does not exist yet). No later group writes either
// table, and the orphan sweep removes only documents whose matter row is
// gone, which the roster does not count. The flagged counts come from their
// memo when the tables the last session left can be shown to be the log's
// (readmodel/flagged_citations.h); otherwise the listing waits for the
// rebuilt tables too. Either way the answer is the one the set-up would give.
constexpr std::array kRosterReads{readmodel::TableGroup::kMatters,
                                  readmodel::TableGroup::kDocuments};
constexpr std::array kTableReads{readmodel::TableGroup::kTabular};

Result<std::string> list_matters_early_body(const json::Arguments&,
                                            const host::EarlyHandles& handles) {
  if (handles.event_store) {
    auto recalled = readmodel::recall_flagged_citations(handles.read_pool, *handles.event_store);
    if (!recalled) return fail(std::move(recalled.error()));
    if (*recalled) return list_matter_summaries_json(handles.read_pool, **recalled);
  }
  if (!handles.wait_for || !handles.wait_for(kTableReads)) {
    return fail(host::setup_abandoned_error());
  }
  return list_matter_summaries_json(handles.read_pool);
}

constexpr std::array kEarlyMatterBodies{
    host::EarlyCommand{"list_matters", kRosterReads, list_matters_early_body},
};

constexpr std::array kMatterBodies{
    host::NamedCommand{"list_matters", list_matters_body},
    host::NamedCommand{"get_matter", get_matter_body},
    host::NamedCommand{"create_matter", create_matter_body},
    host::NamedCommand{"edit_matter", edit_matter_body},
    host::NamedCommand{"close_matter", matter_change_body<actors::CloseMatter>},
    host::NamedCommand{"reopen_matter", matter_change_body<actors::ReopenMatter>},
    host::NamedCommand{"delete_matter", matter_change_body<actors::DeleteMatter>},
    host::NamedCommand{"trust_matter_directory", trust_matter_directory_body},
    host::NamedCommand{"list_matter_files", list_matter_files_body},
};

}  // namespace

std::span<const host::NamedCommand> matter_command_bodies() {
  return kMatterBodies;
}

std::span<const host::EarlyCommand> early_matter_command_bodies() {
  return kEarlyMatterBodies;
}

}  // namespace pelr::documents
