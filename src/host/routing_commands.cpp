/*
 * Answers the two routing commands. A body reads the arguments, a public function gathers the rows
 * or routes, and a JSON function writes them as an array. The table of dispatched jobs serves
 * both: list_model_roles walks it to make one row per job, and proposed_routes_json looks up each
 * route's job in it to find the role. That table is the only thing kept between calls; stored
 * settings are asked of the settings actor at each lookup.
 */
#include "host/routing_commands.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "actors/settings_actor.h"
#include "base/json/writer.h"
#include "host/job_routing.h"
#include "providers/fanout.h"
#include "providers/provider_client.h"

namespace pelr::host {

namespace {

using domain::settings::DeploymentSettings;
using domain::settings::ModelRole;

// A dispatched job: one of the routing request's jobs with the role its name
// is the JSON name of.
struct DispatchedJob {
  // A view, not a copy: the text behind it must last as long as the job table, which lives until
  // the process ends.
  std::string_view name;
  ModelRole role;
};

// The dispatched jobs are defined once, as the routing request's jobs
// (providers::routed_jobs(), which cannot see ModelRole); this is their role
// view, in the same order, read once. A job whose name is no role is a fault
// of the program, which stops it.
const std::vector<DispatchedJob>& dispatched_jobs() {
  // The lambda runs once, on the first call; the language makes other threads that arrive
  // meanwhile wait for it. Afterwards the table is only read, so the worker threads need no lock.
  static const std::vector<DispatchedJob> jobs = [] {
    std::vector<DispatchedJob> all;
    for (const providers::RoutedJob& job : providers::routed_jobs()) {
      Result<ModelRole> role = domain::settings::parse_model_role(job.name);
      if (!role) {
        // The name is copied into a std::string because %s needs a terminating null, which a view
        // does not promise.
        std::fprintf(stderr, "the routed job \"%s\" is no model role\n",
                     std::string(job.name).c_str());
        std::abort();
      }
      all.push_back({job.name, *role});
    }
    return all;
  }();
  return jobs;
}

// The role of a proposed route's job, which the reply reader takes only from
// the routing request's jobs; anything else is a fault of the program.
ModelRole role_of_job(std::string_view name) {
  for (const DispatchedJob& job : dispatched_jobs()) {
    if (job.name == name) return job.role;
  }
  std::fprintf(stderr, "the proposed route's job \"%s\" is no dispatched job\n",
               std::string(name).c_str());
  std::abort();
}

// The texts sent as "source". The switch has no default, so a compiler can warn when an enumerator
// is added without a text; the empty result is left for a value outside the enumeration.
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
    // The first entry for the role decides: an empty model there ends the search as nothing
    // stored, and later entries are not looked at.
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

// Finds the source by comparing model names, not by following how the routing was resolved. If the
// routed model is "m1" and the deployment-wide selection also names "m1", the row says pinned,
// even when the environment names "m1" too. Providers are not compared.
AssignmentSource source_of(const AppState& state, ModelRole role,
                           const std::optional<std::string>& model) {
  // This test has to come first: two empty optionals compare equal, so a job with no model and
  // nothing stored would otherwise be listed as pinned.
  if (!model) return AssignmentSource::kProviderDefault;
  if (stored_model(state, role) == model) return AssignmentSource::kPinned;
  if (deployment_model(state) == model) return AssignmentSource::kPinned;
  return AssignmentSource::kEnvironment;
}

// Used by both answers, so that a role has the same key and the same JSON name in each.
void write_role_field(json::Writer& w, ModelRole role) {
  w.key("role");
  json::encode(w, role);
}

Result<std::string> list_model_roles_body(const json::Arguments&, const AppState& state) {
  return role_assignments_json(list_model_roles(state));
}

// The arguments are read one by one and the first bad one ends the command, before any provider is
// contacted.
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

// Static storage, since routing_command_bodies() hands out a span over this array that must stay
// valid after it returns.
constexpr std::array kBodies{
    NamedCommand{"list_model_roles", list_model_roles_body},
    NamedCommand{"propose_routing", propose_routing_body},
};

}  // namespace

std::vector<RoleAssignmentRow> list_model_roles(const AppState& state) {
  std::vector<RoleAssignmentRow> rows;
  for (const DispatchedJob& job : dispatched_jobs()) {
    const ModelRole role = job.role;
    RoleAssignment routing = resolve_role_assignment(state, role);
    // Worked out before the row is built, because building it moves routing.model away.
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
  // Read first because the list is used twice: the request is composed from it and the reply is
  // parsed with it, so both work from the same models.
  Result<std::vector<providers::ModelInfo>> models =
      providers::list_models(*state.key_store, provider);
  if (!models) return fail(std::move(models.error()));
  auto client = providers::build_provider_client(*state.key_store, provider, std::string(model));
  if (!client) return fail(std::move(client.error()));
  providers::ModelRequest request{
      .tag = "model-routing",
      .messages = {providers::text_message(providers::MessageRole::kUser,
                                           providers::compose_routing_request(intent, *models))}};
  // The first star opens the Result, the second the pointer it holds. The reply is collected into
  // one string because the parser takes it whole.
  Result<std::string> reply = providers::collect_reply(**client, std::move(request), {});
  if (!reply) return fail(std::move(reply.error()));
  return providers::parse_routing_reply(*reply, *models);
}

// A drafting row with no provider and no model comes out as
// {"role":"drafting","provider":"","source":"providerDefault","dispatched":true}.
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
    write_role_field(w, role_of_job(route.job));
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
