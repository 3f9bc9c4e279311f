#pragma once

// The two model-routing commands: how each dispatched job is routed now, and
// a model's proposal of how to route them. Neither stores anything.
//
//   list_model_roles  -> [RoleAssignment] for conversation, extraction,
//                        drafting, reading, in this order:
//                        {"role", "provider" ("" when none), "model" (left out
//                        when none), "source", "dispatched": true}
//   propose_routing   provider, model, intent -> [ProposedRoute]:
//                        {"role", "model", "reason"}
//
// Bodies run on worker threads, several at once, and block (the settings
// actor, the provider's model list, one model call).

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "domain/settings/settings_values.h"
#include "host/app_state.h"
#include "host/command_answer.h"
#include "providers/model_routing.h"

namespace pelr::host {

// Where a listed routing came from. "curated" belongs to the vocabulary,
// but no routing is ever listed with it.
enum class AssignmentSource { kPinned, kCurated, kEnvironment, kProviderDefault };

// One row of list_model_roles (the routing pair of job_routing.h, placed in
// its job and explained).
struct RoleAssignmentRow {
  domain::settings::ModelRole role;
  std::string provider;  // empty when none is routed
  std::optional<std::string> model;
  AssignmentSource source;
  bool dispatched = true;
};

// The four dispatched jobs with their routing. The source: no model is
// "providerDefault"; a model equal to the job's stored non-empty model, or
// else to the deployment-wide selection's non-empty model, is "pinned";
// any other is "environment". An unreachable settings actor counts as
// nothing stored. Never fails.
std::vector<RoleAssignmentRow> list_model_roles(const AppState& state);

// The proposal of `model` of `provider` for routing each job by `intent`:
// the provider's model list, one request to that model, the reply read into
// routes (providers/model_routing.h). Fails with the provider error text when
// the list cannot be read or the client cannot be built, and with the call's
// ToolError text when the call fails; a reply nothing can be read from gives
// no routes.
Result<std::vector<providers::ProposedRoute>> propose_routing(const AppState& state,
                                                              std::string_view provider,
                                                              std::string_view model,
                                                              providers::RoutingIntent intent);

// The JSON answers of the two commands.
std::string role_assignments_json(std::span<const RoleAssignmentRow> rows);
std::string proposed_routes_json(std::span<const providers::ProposedRoute> routes);

// list_model_roles and propose_routing under their command names.
std::span<const NamedCommand> routing_command_bodies();

}  // namespace pelr::host
