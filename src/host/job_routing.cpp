/*
 * Decides which provider and model a job runs on, in three layers. The lowest merges the stored
 * settings with environment variables and may leave either half absent, the next turns an absent
 * half into an error, and the last builds a client from the complete pair. Callers stop at the
 * layer they need.
 */
#include "host/job_routing.h"

#include <fmt/format.h>

#include "actors/settings_actor.h"
#include "providers/environment.h"
#include "providers/provider_client.h"

namespace pelr::host {

using domain::settings::DeploymentSettings;
using domain::settings::ModelRole;

namespace {

// Set, UTF-8 and not empty; the value is used as it stands.
std::optional<std::string> env_setting(std::string_view name) {
  std::optional<std::string> value = providers::read_env(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

}  // namespace

// Without a default case the compiler can warn when a new role lacks a phrase; the final return
// serves only values outside the enumerators.
std::string_view job_description(ModelRole role) {
  switch (role) {
    case ModelRole::kConversation:
      return "answering questions in chat";
    case ModelRole::kExtraction:
      return "filling a comparison grid";
    case ModelRole::kDrafting:
      return "writing draft sections";
    case ModelRole::kReading:
      return "reading scanned documents";
    case ModelRole::kAnalysis:
      return "planning multi-step work";
    case ModelRole::kReview:
      return "judging generated output";
  }
  return "";
}

RoleAssignment resolve_role_assignment(const AppState& state, ModelRole role) {
  Result<DeploymentSettings> settings = actors::ask(state.settings, actors::GetSettings{});
  if (settings) {
    for (const auto& entry : settings->roles) {
      if (entry.role != role) continue;
      // The first entry for the role decides. Its provider is taken even when the model comes from
      // the environment, so PELLARION_PROVIDER has no say once an entry exists.
      RoleAssignment assignment{.provider = entry.selection.provider};
      if (!entry.selection.model.empty()) {
        assignment.model = entry.selection.model;
      } else {
        assignment.model = env_setting("PELLARION_MODEL");
      }
      return assignment;
    }
  }
  // Reached when the settings request failed or held no entry for the role.
  return {.provider = env_setting("PELLARION_PROVIDER"), .model = env_setting("PELLARION_MODEL")};
}

Result<JobModel> resolve_job_model(const AppState& state, ModelRole role) {
  RoleAssignment assignment = resolve_role_assignment(state, role);
  // A stored provider with an empty model, and PELLARION_MODEL unset, ends here too: half a
  // routing is refused like none.
  if (!assignment.provider || !assignment.model) {
    return std::unexpected(Error(
        RoutingError::kNoModel,
        fmt::format("No model is set for {}. Open Settings → Model access and route this job to a "
                    "provider and model.",
                    job_description(role))));
  }
  return JobModel{.provider = std::move(*assignment.provider),
                  .model = std::move(*assignment.model)};
}

Result<JobClient> build_job_client(const AppState& state, ModelRole role) {
  Result<JobModel> routing = resolve_job_model(state, role);
  if (!routing) return std::unexpected(std::move(routing.error()));
  auto client =
      providers::build_provider_client(*state.key_store, routing->provider, routing->model);
  if (!client) return std::unexpected(std::move(client.error()));
  // The routing is moved out only now, because building the client still reads its strings.
  return JobClient{.routing = std::move(*routing), .client = std::move(*client)};
}

}  // namespace pelr::host
