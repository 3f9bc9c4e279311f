/*
 * Adapts the connector commands to the form the command host calls: a function from JSON arguments
 * and AppState to a JSON text or an error. A body reads its arguments one by one, returns the
 * first argument error it meets, and only then calls the command, so a malformed call changes
 * nothing. Commands without a value of their own answer through host::as_null, while the two
 * listings write JSON arrays. The table at the end binds the bodies to their command names.
 */
#include "connectors/connector_command_bodies.h"

#include <array>

#include "base/json/writer.h"
#include "connectors/connector_commands.h"
#include "connectors/tool_listing.h"

namespace pelr::connectors {

namespace {

// Takes no arguments, so the parameter is unnamed; it stays because the table's functions share
// one signature.
Result<std::string> list_connectors_body(const json::Arguments&, const host::AppState& state) {
  auto connectors = list_connectors(state.data_dir, *state.key_store);
  if (!connectors) return fail(std::move(connectors.error()));
  return connectors_json(*connectors);
}

Result<std::string> add_connector_body(const json::Arguments& args, const host::AppState& state) {
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  auto url = args.required<std::string>("url");
  if (!url) return fail(std::move(url.error()));
  auto header = args.optional<std::string>("tokenHeader");
  if (!header) return fail(std::move(header.error()));
  // header_view points into the string held by header, which lives until this function returns. It
  // stays empty when no tokenHeader was given, and add_connector then stores no header.
  std::optional<std::string_view> header_view;
  if (*header) header_view = **header;
  return host::as_null(add_connector(state.data_dir, *state.key_store, *name, *url, header_view));
}

Result<std::string> remove_connector_body(const json::Arguments& args,
                                          const host::AppState& state) {
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  return host::as_null(remove_connector(state.data_dir, *state.key_store, *name));
}

Result<std::string> set_connector_enabled_body(const json::Arguments& args,
                                               const host::AppState& state) {
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  auto enabled = args.required<bool>("enabled");
  if (!enabled) return fail(std::move(enabled.error()));
  // No key store is passed: switching a connector on or off leaves its token alone.
  return host::as_null(set_connector_enabled(state.data_dir, *name, *enabled));
}

Result<std::string> set_connector_token_body(const json::Arguments& args,
                                             const host::AppState& state) {
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  auto token = args.required<std::string>("token");
  if (!token) return fail(std::move(token.error()));
  return host::as_null(set_connector_token(state.data_dir, *state.key_store, *name, *token));
}

Result<std::string> delete_connector_token_body(const json::Arguments& args,
                                                const host::AppState& state) {
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  // No data folder is passed, so the registry is not consulted and the name need not be
  // registered.
  return host::as_null(delete_connector_token(*state.key_store, *name));
}

Result<std::string> list_connector_tools_body(const json::Arguments& args,
                                              const host::AppState& state) {
  auto name = args.required<std::string>("name");
  if (!name) return fail(std::move(name.error()));
  // Built on the first call and kept for the life of the process, so a change in what
  // connector_test_route() returns after that has no effect here.
  static const ListingOptions options{McpLimits{}, connector_test_route()};
  auto names = list_connector_tools(state.data_dir, *state.key_store, *name, options);
  if (!names) return fail(std::move(names.error()));
  // An empty list of names still gives a valid answer, the array [].
  json::Writer w;
  w.begin_array();
  for (const std::string& tool : *names) w.string(tool);
  w.end_array();
  return w.take();
}

// A command can be reached through this table only if it has an entry here; the name is the text
// the command is called by. The span handed out below points at this array, which lives as long as
// the program.
constexpr std::array kBodies{
    host::NamedCommand{"list_connectors", list_connectors_body},
    host::NamedCommand{"add_connector", add_connector_body},
    host::NamedCommand{"remove_connector", remove_connector_body},
    host::NamedCommand{"set_connector_enabled", set_connector_enabled_body},
    host::NamedCommand{"set_connector_token", set_connector_token_body},
    host::NamedCommand{"delete_connector_token", delete_connector_token_body},
    host::NamedCommand{"list_connector_tools", list_connector_tools_body},
};

}  // namespace

std::span<const host::NamedCommand> connector_command_bodies() {
  return kBodies;
}

}  // namespace pelr::connectors
