#include "host/routing_commands.h"

#include <array>
#include <utility>

#include "actors/settings_actor.h"
#include "base/json/writer.h"
#include "host/job_routing.h"
#include "providers/fanout.h"
#include "providers/provider_client.h"

namespace pelr::host {

namespace {

using domain::settings::DeploymentSettings;
using domain::settings::ModelRole;

constexpr std::array kDispatchedJobs{ModelRole::kConversation, ModelRole::kExtraction,
                                     ModelRole::kDrafting, ModelRole::kReading};

std::string_view source_name(AssignmentSource source) {
  switch (source) {
    case AssignmentSource::kPinned:
      return "pinned";
    case AssignmentSource::kCurated:
      return "curated";
    case AssignmentSource::kEnvironment:
      return "environment";
    case AssignmentSource::kProviderDefault:
      return "providerDefault";
  }
  return "";
}

// The job's own stored model, when one is stored and not empty.
std::optional<std::string> stored_model(const AppState& state, ModelRole role) {
  Result<DeploymentSettings> settings = actors::ask(state.settings, actors::GetSettings{});
  if (!settings) return std::nullopt;
  for (const auto& entry : settings->roles) {
    if (entry.role != role) continue;
    if (entry.selection.model.empty()) return std::nullopt;
    return entry.selection.model;
  }
  return std::nullopt;
}

// The deployment-wide selection's model, when there is one and it is not empty.
std::optional<std::string> deployment_model(const AppState& state) {
  Result<DeploymentSettings> settings = actors::ask(state.settings, actors::GetSettings{});
  if (!settings || !settings->general || settings->general->model.empty()) return std::nullopt;
  return settings->general->model;
}

AssignmentSource source_of(const AppState& state, ModelRole role,
                           const std::optional<std::string>& model) {
  if (!model) return AssignmentSource::kProviderDefault;
  if (stored_model(state, role) == model) return AssignmentSource::kPinned;
  if (deployment_model(state) == model) return AssignmentSource::kPinned;
  return AssignmentSource::kEnvironment;
}

void write_role_field(json::Writer& w, ModelRole role) {
  w.key("role");
  json::encode(w, role);
}

Result<std::string> list_model_roles_body(const json::Arguments&, const AppState& state) {
  return role_assignments_json(list_model_roles(state));
}

Result<std::string> propose_routing_body(const json::Arguments& args, const AppState& state) {
  auto provider = args.required<std::string>("provider");
  if (!provider) return fail(std::move(provider.error()));
  auto model = args.required<std::string>("model");
  if (!model) return fail(std::move(model.error()));
  auto intent = args.required<providers::RoutingIntent>("intent");
  if (!intent) return fail(std::move(intent.error()));
  auto routes = propose_routing(state, *provider, *model, *intent);
  if (!routes) return fail(std::move(routes.error()));
  return proposed_routes_json(*routes);
}

constexpr std::array kBodies{
    NamedCommand{"list_model_roles", list_model_roles_body},
    NamedCommand{"propose_routing", propose_routing_body},
};

}  // namespace

std::vector<RoleAssignmentRow> list_model_roles(const AppState& state) {
  std::vector<RoleAssignmentRow> rows;
  for (ModelRole role : kDispatchedJobs) {
    RoleAssignment routing = resolve_role_assignment(state, role);
    AssignmentSource source = source_of(state, role, routing.model);
    rows.push_back({.role = role,
                    .provider = routing.provider.value_or(""),
                    .model = std::move(routing.model),
                    .source = source});
  }
  return rows;
}

Result<std::vector<providers::ProposedRoute>> propose_routing(const AppState& state,
                                                              std::string_view provider,
                                                              std::string_view model,
                                                              providers::RoutingIntent intent) {
  Result<std::vector<providers::ModelInfo>> models =
      providers::list_models(*state.key_store, provider);
  if (!models) return fail(std::move(models.error()));
  auto client = providers::build_provider_client(*state.key_store, provider, std::string(model));
  if (!client) return fail(std::move(client.error()));
  providers::ModelRequest request{
      .tag = "model-routing",
      .messages = {{providers::MessageRole::kUser,
                    {providers::ContentBlock{providers::TextContent{
                        providers::compose_routing_request(intent, *models)}}}}}};
  Result<std::string> reply = providers::collect_reply(**client, std::move(request), {});
  if (!reply) return fail(std::move(reply.error()));
  return providers::parse_routing_reply(*reply, *models);
}

std::string role_assignments_json(std::span<const RoleAssignmentRow> rows) {
  json::Writer w;
  w.begin_array();
  for (const RoleAssignmentRow& row : rows) {
    w.begin_object();
    write_role_field(w, row.role);
    w.key("provider");
    w.string(row.provider);
    if (row.model) {
      w.key("model");
      w.string(*row.model);
    }
    w.key("source");
    w.string(source_name(row.source));
    w.key("dispatched");
    w.boolean(row.dispatched);
    w.end_object();
  }
  w.end_array();
  return w.take();
}

std::string proposed_routes_json(std::span<const providers::ProposedRoute> routes) {
  json::Writer w;
  w.begin_array();
  for (const providers::ProposedRoute& route : routes) {
    w.begin_object();
    // Every route's job is one of the four dispatched jobs, each a ModelRole.
    write_role_field(w, *domain::settings::parse_model_role(route.job));
    w.key("model");
    w.string(route.model);
    w.key("reason");
    w.string(route.reason);
    w.end_object();
  }
  w.end_array();
  return w.take();
}

std::span<const NamedCommand> routing_command_bodies() {
  return kBodies;
}

}  // namespace pelr::host
