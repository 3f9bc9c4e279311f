#pragma once

// The IPC faces of the settings, status and activity commands. Each body
// reads its arguments in the listed order (the first argument error is its
// answer and nothing runs), borrows the AppState for the call, and answers
// the JSON text of its value or an error whose message the page shows
// unchanged:
//
//   get_deployment_settings   (none)           -> DeploymentSettings
//   set_model_tier            tier             -> null
//   set_provider_selection    selection        -> null (null selection: argument error)
//   set_role_selection        role, selection? -> null (missing or null: the job's route removed)
//   set_corpus_mode           mode             -> null
//   list_provider_key_states  (none)           -> [ProviderKeyState] x 4
//   set_provider_key          provider, key    -> null, once verified and stored
//   delete_provider_key       provider         -> null
//   list_provider_models      provider         -> [ModelInfo]
//   get_system_status         (none)           -> SystemStatus
//   reveal_logs               (none)           -> null, once the log folder is shown
//   list_activity             (none)           -> [ActivityEntry], newest 200
//
// The shapes and failures are those of deployment_settings.h,
// provider_keys.h, system_status.h, log_folder.h and activity.h. A setter
// answers null whether or not it altered anything.
//
// Bodies run on worker threads, several at once, and block; the list is
// immutable.

#include <span>

#include "host/command_answer.h"

namespace pelr::settings {

std::span<const host::NamedCommand> settings_command_bodies();

// list_provider_key_states as the early dispatcher answers it before the
// set-up ends: the same answer, needing no read table.
std::span<const host::EarlyCommand> early_settings_command_bodies();

}  // namespace pelr::settings
