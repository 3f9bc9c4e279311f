#pragma once

// Job routing: which provider and model each model-using job runs on.
//
// Every operation that calls a model for the lawyer's work does so for one
// job (`ModelRole`) and resolves its routing here just before it builds its
// client: chat answers (conversation), comparison grids (extraction), draft
// sections (drafting) and scanned pages (reading). Routing is read afresh
// from the settings actor at every call, so a settings change applies to the
// next job that starts; a running job keeps the client it built.
//
// Order of precedence for one job:
//   1. the stored per-job selection (its provider as stored; an empty stored
//      model is filled from PELLARION_MODEL);
//   2. PELLARION_PROVIDER / PELLARION_MODEL;
//   3. nothing: the job does not run.
// The deployment-wide `general` selection never routes a job by itself.
// An environment variable counts only when it is set, valid UTF-8 and not
// empty; its value is not trimmed.
//
// Thread-safe; each call asks the settings actor once and waits.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "domain/settings/settings_values.h"
#include "host/app_state.h"
#include "providers/model_client.h"

namespace pelr::host {

// The short phrase that names `role` inside messages, e.g. "answering
// questions in chat" for conversation. Total over the six roles.
std::string_view job_description(domain::settings::ModelRole role);

// The routing of one job: either half may be absent.
struct RoleAssignment {
  std::optional<std::string> provider;
  std::optional<std::string> model;
};

// The routing of `role` by the rule above. Never fails: an unreachable
// settings actor counts as no stored selection and is not reported.
RoleAssignment resolve_role_assignment(const AppState& state, domain::settings::ModelRole role);

// The complete routing of `role`, or the refusal "No model is set for {job}.
// Open Settings → Model access and route this job to a provider and model."
// when the provider or the model is missing. The provider id is not checked
// here: building the client refuses an unknown one.
struct JobModel {
  std::string provider;
  std::string model;
};
Result<JobModel> resolve_job_model(const AppState& state, domain::settings::ModelRole role);

// The error kind of the refusal above, so callers and tests can tell it.
enum class RoutingError { kNoModel };

// The routing of `role` and the client built for it with the key store of
// `state` (providers::build_provider_client): what every job does just before
// its first call. Fails with the refusal of resolve_job_model or of building
// the client, unchanged.
struct JobClient {
  JobModel routing;
  std::shared_ptr<const providers::ModelClient> client;
};
Result<JobClient> build_job_client(const AppState& state, domain::settings::ModelRole role);

}  // namespace pelr::host
