/*
 * Connects the command names the page sends to the functions that do the work. A body decodes its
 * arguments, returns at the first one that fails, calls into settings or updates, and answers JSON
 * text; as_null adapts the calls that have no value to return. The bodies hold no state and reach
 * everything through the AppState or EarlyHandles they are given. Two constant tables pair names
 * with bodies, and the accessors at the end are the only way to them from outside.
 */
#include "settings/settings_command_bodies.h"

#include <array>
#include <utility>

#include "domain/settings/provider_selection.h"
#include "domain/settings/settings_event.h"
#include "domain/settings/settings_values.h"
#include "settings/activity.h"
#include "settings/deployment_settings.h"
#include "settings/log_folder.h"
#include "settings/provider_keys.h"
#include "settings/system_status.h"
#include "updates/fallback_check.h"

namespace pelr::settings {

namespace {

namespace ds = domain::settings;

Result<std::string> get_deployment_settings_body(const json::Arguments&,
                                                 const host::AppState& state) {
  // A failed read is passed on as the command's error; no default settings are put in its place
  // here.
  Result<ds::DeploymentSettings> settings = read_deployment_settings(state);
  if (!settings) return fail(std::move(settings.error()));
  return deployment_settings_json(*settings);
}

Result<std::string> set_model_tier_body(const json::Arguments& args, const host::AppState& state) {
  auto tier = args.required<ds::ModelTier>("tier");
  if (!tier) return fail(std::move(tier.error()));
  // The change travels as an event that names only the tier; update_settings does the rest, and
  // its failure becomes the command's answer.
  return host::as_null(update_settings(state, ds::ModelTierChanged{*tier}));
}

Result<std::string> set_provider_selection_body(const json::Arguments& args,
                                                const host::AppState& state) {
  // Decoded as a whole before anything is changed, so a malformed selection leaves the settings as
  // they were.
  auto selection = args.required<ds::ProviderSelection>("selection");
  if (!selection) return fail(std::move(selection.error()));
  return host::as_null(update_settings(state, ds::ProviderSelectionChanged{std::move(*selection)}));
}

Result<std::string> set_role_selection_body(const json::Arguments& args,
                                            const host::AppState& state) {
  auto role = args.required<ds::ModelRole>("role");
  if (!role) return fail(std::move(role.error()));
  // Two layers: the outer Result fails when the argument is malformed, while the inner optional is
  // empty when it is missing or null. Only the first is an error. A call with just a role
  // therefore sends RoleSelectionChanged with an empty selection, which removes that role's route.
  auto selection = args.optional<ds::ProviderSelection>("selection");
  if (!selection) return fail(std::move(selection.error()));
  return host::as_null(
      update_settings(state, ds::RoleSelectionChanged{*role, std::move(*selection)}));
}

Result<std::string> set_corpus_mode_body(const json::Arguments& args, const host::AppState& state) {
  auto mode = args.required<ds::CorpusMode>("mode");
  if (!mode) return fail(std::move(mode.error()));
  return host::as_null(update_settings(state, ds::CorpusModeChanged{*mode}));
}

Result<std::string> list_provider_key_states_body(const json::Arguments&,
                                                  const host::AppState& state) {
  return provider_key_states_json(list_provider_key_states(*state.key_store));
}

Result<std::string> set_provider_key_body(const json::Arguments& args,
                                          const host::AppState& state) {
  auto provider = args.required<std::string>("provider");
  if (!provider) return fail(std::move(provider.error()));
  // A local, non-const string, because set_provider_key takes it by reference and wipes it.
  // Reading the provider first means that a call without one returns before the key is copied out
  // of the arguments.
  auto key = args.required<std::string>("key");
  if (!key) return fail(std::move(key.error()));
  return host::as_null(set_provider_key(state, *provider, *key));
}

Result<std::string> delete_provider_key_body(const json::Arguments& args,
                                             const host::AppState& state) {
  auto provider = args.required<std::string>("provider");
  if (!provider) return fail(std::move(provider.error()));
  // Needs only the key store: no settings event is sent, so a selection naming this provider
  // remains.
  return host::as_null(delete_provider_key(*state.key_store, *provider));
}

Result<std::string> list_provider_models_body(const json::Arguments& args,
                                              const host::AppState& state) {
  auto provider = args.required<std::string>("provider");
  if (!provider) return fail(std::move(provider.error()));
  return list_provider_models(*state.key_store, *provider);
}

Result<std::string> get_system_status_body(const json::Arguments&, const host::AppState& state) {
  // A statement of its own fixes the order, storage before AI; as two arguments of one call they
  // could be evaluated in either order. Both return plain values with their failures folded in, so
  // there is no error branch.
  const StorageStatus storage = storage_status(state);
  return system_status_json(storage, ai_status(state));
}

Result<std::string> reveal_logs_body(const json::Arguments&, const host::AppState& state) {
  return host::as_null(reveal_logs(state.data_dir));
}

Result<std::string> list_activity_body(const json::Arguments&, const host::AppState& state) {
  // Encoded directly, with no error branch in this body.
  return activity_json(list_activity(*state.event_store));
}

// The plain look at the release manifest: where to download a newer release,
// never signature-checked (the shell's updater installs only signed ones).
Result<std::string> check_update_fallback_body(const json::Arguments&, const host::AppState&) {
  // Needs neither arguments nor AppState: the configuration is compiled into the program.
  auto update = updates::check_update_fallback(updates::compiled_update_config());
  if (!update) return fail(std::move(update.error()));
  return updates::fallback_update_json(*update);
}

// The key states need no read table: the first-run check reads them before
// the set-up ends, through the key store the application will use.
Result<std::string> list_provider_key_states_early_body(const json::Arguments&,
                                                        const host::EarlyHandles& handles) {
  // Uses the same two functions as the later body, so the page can read the answer alike whichever
  // dispatcher gave it.
  return provider_key_states_json(list_provider_key_states(*handles.key_store));
}

// The name also stands in kBodies, for calls after the set-up; renaming the command means changing
// both tables.
constexpr std::array kEarlyBodies{
    host::EarlyCommand{"list_provider_key_states", {}, list_provider_key_states_early_body},
};

// The array's size is deduced from its entries, so a new command needs only its body and a line
// here. The strings are what callers ask for, so changing one breaks pages that use the old name.
constexpr std::array kBodies{
    host::NamedCommand{"get_deployment_settings", get_deployment_settings_body},
    host::NamedCommand{"set_model_tier", set_model_tier_body},
    host::NamedCommand{"set_provider_selection", set_provider_selection_body},
    host::NamedCommand{"set_role_selection", set_role_selection_body},
    host::NamedCommand{"set_corpus_mode", set_corpus_mode_body},
    host::NamedCommand{"list_provider_key_states", list_provider_key_states_body},
    host::NamedCommand{"set_provider_key", set_provider_key_body},
    host::NamedCommand{"delete_provider_key", delete_provider_key_body},
    host::NamedCommand{"list_provider_models", list_provider_models_body},
    host::NamedCommand{"get_system_status", get_system_status_body},
    host::NamedCommand{"reveal_logs", reveal_logs_body},
    host::NamedCommand{"list_activity", list_activity_body},
    host::NamedCommand{"check_update_fallback", check_update_fallback_body},
};

}  // namespace

// The span points into a constant with static storage, so it stays valid for the life of the
// process and can be read from several threads without a lock.
std::span<const host::NamedCommand> settings_command_bodies() {
  return kBodies;
}

std::span<const host::EarlyCommand> early_settings_command_bodies() {
  return kEarlyBodies;
}

}  // namespace pelr::settings
