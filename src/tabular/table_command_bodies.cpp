/*
 * Adapts the comparison-table commands to the host's form: JSON arguments in, JSON text or an
 * error out. Each body checks its arguments one at a time and returns at the first error, then
 * hands the work to the command actor, a read-model query or a function of this namespace. The
 * bodies keep no state of their own; what they share comes through the AppState. kTableBodies
 * pairs each one with its command name, and table_command_bodies gives that list to the host.
 */
#include "tabular/table_command_bodies.h"

#include <array>
#include <utility>

#include "readmodel/table_queries.h"
#include "tabular/grid_export.h"
#include "tabular/require_table.h"
#include "tabular/review_rows.h"
#include "tabular/table_run.h"
#include "tabular/tabular_json.h"

namespace pelr::tabular {

namespace {

namespace tab = domain::tabular;

// The matter id is passed on unchecked, so a well-formed id of no matter gets as far as the actor.
Result<std::string> create_table_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  return host::as_json(
      actors::ask_command(state.commands, actors::CreateTable{*matter_id, std::move(*name)}));
}

// All four arguments are read before the actor is asked, so a bad format is refused without adding
// a column.
Result<std::string> add_column_body(const json::Arguments& args, const host::AppState& state) {
  auto table_id = args.required<Uuid>("tableId");
  if (!table_id) return fail(std::move(table_id.error()));
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  auto prompt = args.required<std::string>("prompt");
  if (!prompt) return fail(std::move(prompt.error()));
  auto format = args.required<tab::ColumnFormat>("format");
  if (!format) return fail(std::move(format.error()));
  return host::as_json(actors::ask_command(
      state.commands, actors::AddColumn{*table_id, std::move(*name), std::move(*prompt), *format}));
}

Result<std::string> remove_column_body(const json::Arguments& args, const host::AppState& state) {
  auto table_id = args.required<Uuid>("tableId");
  if (!table_id) return fail(std::move(table_id.error()));
  auto column_id = args.required<Uuid>("columnId");
  if (!column_id) return fail(std::move(column_id.error()));
  // as_null is used where success carries no value for the page; an error still travels back as
  // the answer.
  return host::as_null(
      actors::ask_command(state.commands, actors::RemoveColumn{*table_id, *column_id}));
}

Result<std::string> list_tables_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  // Reads straight from the pool instead of asking the command actor, as nothing is changed.
  return host::as_json(readmodel::list_tables_by_matter(state.read_pool, *matter_id));
}

Result<std::string> get_grid_body(const json::Arguments& args, const host::AppState& state) {
  auto table_id = args.required<Uuid>("tableId");
  if (!table_id) return fail(std::move(table_id.error()));
  auto grid = require_table(state.read_pool, *table_id);
  if (!grid) return fail(std::move(grid.error()));
  // The grid has its own serializer, which already returns finished JSON text, so this answer does
  // not go through as_json.
  return tabular_grid_json(*grid);
}

Result<std::string> run_table_body(const json::Arguments& args, const host::AppState& state) {
  auto table_id = args.required<Uuid>("tableId");
  if (!table_id) return fail(std::move(table_id.error()));
  // Holds the worker thread until the run is over; progress reaches the page through the
  // notifications run_table sends, not through this answer.
  return host::as_null(run_table(state, *table_id));
}

Result<std::string> export_table_body(const json::Arguments& args, const host::AppState& state) {
  auto table_id = args.required<Uuid>("tableId");
  if (!table_id) return fail(std::move(table_id.error()));
  // Accepts the names listed by the ExportFormat codec, "csv" and "xlsx".
  auto format = args.required<ExportFormat>("format");
  if (!format) return fail(std::move(format.error()));
  auto path = args.required<std::string>("path");
  if (!path) return fail(std::move(path.error()));
  // The path goes on exactly as received; the checks on it are made when the file is written,
  // after the grid has been read and encoded.
  return host::as_null(export_table(state, *table_id, *format, *path));
}

Result<std::string> list_review_rows_body(const json::Arguments& args,
                                          const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  return host::as_json(list_review_rows(state, *matter_id));
}

// The names are what the page calls, so a body can be renamed freely but its string cannot. A new
// command needs both a body above and an entry here.
constexpr std::array kTableBodies{
    host::NamedCommand{"create_table", create_table_body},
    host::NamedCommand{"add_column", add_column_body},
    host::NamedCommand{"remove_column", remove_column_body},
    host::NamedCommand{"list_tables", list_tables_body},
    host::NamedCommand{"get_grid", get_grid_body},
    host::NamedCommand{"run_table", run_table_body},
    host::NamedCommand{"export_table", export_table_body},
    host::NamedCommand{"list_review_rows", list_review_rows_body},
};

}  // namespace

// The span points into an array with static storage, so it stays valid for the life of the
// program.
std::span<const host::NamedCommand> table_command_bodies() {
  return kTableBodies;
}

}  // namespace pelr::tabular
